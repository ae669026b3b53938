# Writes the text file IN as a C++ raw string literal into OUT, for an
# #include where a string is expected.
file(READ "${IN}" text)
file(WRITE "${OUT}.tmp" "R\"KORVEN_TEXT(${text})KORVEN_TEXT\"\n")
file(RENAME "${OUT}.tmp" "${OUT}")
