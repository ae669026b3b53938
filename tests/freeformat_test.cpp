// The free-format reader against the list-directed read convention. Cases
// marked "gfortran" were settled by reading the same text with a
// list-directed READ compiled by gfortran; tests/reference/
// listdirected_table.f90 (target reference_tables) reads the whole table so.
#include "input/freeformat.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "run_case.h"

namespace korven {
namespace {

// Sentinels for "not assigned": a field still equal to its sentinel after a read is shown as "~",
// so an input value of exactly -777 would also show as unchanged.
constexpr int kIntUnset = -777;
constexpr double kRealUnset = -777.0;
// Eight characters, the same as kTextWidth, so a text field the reader never touches still
// compares equal to this and shows as "~".
const std::string kTextUnset = "UNSET   ";
constexpr int kTextWidth = 8;
// The marker that shown() returns, and that the expected tables use, for a field the read left
// alone.
constexpr const char* kUnchanged = "~";

// Fields of one read, described by a type string: 'i' integer, 'r' real,
// 't' text of width 8. Every field starts at its "unset" value.
struct Record {
  // The checks after a read look at ints, reals and texts, not at fields, so each Field must refer
  // to its element. All three vectors are therefore sized before any Field is made, and they must
  // not grow later.
  explicit Record(const std::string& types) : types(types) {
    // Every vector gets one slot per type letter, so field k always lives at index k of the vector
    // for its letter. The slots of the other two vectors at k stay at their sentinels.
    ints.assign(types.size(), kIntUnset);
    reals.assign(types.size(), kRealUnset);
    texts.assign(types.size(), kTextUnset);
    // A letter other than 'i', 'r' or 't' adds no Field, which would leave fields shorter than
    // types.
    for (size_t k = 0; k < types.size(); ++k) {
      if (types[k] == 'i') fields.emplace_back(ints[k]);
      if (types[k] == 'r') fields.emplace_back(reals[k]);
      // Text fields get the fixed width 8. Longer input is cut and shorter input is padded with
      // blanks, as the "word cut to width" and "unquoted words" cases expect.
      if (types[k] == 't') fields.emplace_back(texts[k], kTextWidth);
    }
  }
  // Field k as text: "~" when unchanged, else the value (reals with %.17g).
  std::string shown(size_t k) const {
    // 64 bytes holds any %.17g rendering of a double: 17 significant digits, sign, point and an
    // exponent of up to three digits.
    char buf[64];
    switch (types[k]) {
      case 'i':
        return ints[k] == kIntUnset ? kUnchanged : std::to_string(ints[k]);
      case 'r':
        // The real sentinel is compared exactly, which works because -777.0 is exact in a double.
        if (reals[k] == kRealUnset) return kUnchanged;
        // %.17g shows every double distinctly. An exact value such as 1000.0 prints as "1000",
        // while a read of 0.1 prints as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", reals[k]);
        return buf;
      default:
        // Brackets make the padding visible. The word "abc" read into width 8 shows as "[abc
        // ]", with five trailing blanks.
        return texts[k] == kTextUnset ? kUnchanged : "[" + texts[k] + "]";
    }
  }
  std::string types;
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
  std::vector<Field> fields;
};

// Runs one read and returns the RunEnd message it throws, or "no error" when the read completes. A
// RunEnd of another kind fails the expectation but its message is still returned. Other exception
// types pass through to the test.
std::string message_of(InputFile& in, const std::string& record, Record& rec) {
  try {
    in.read(record, rec.fields);
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::InputError);
    return end.message;
  }
  return "no error";
}

struct GoodCase {
  const char* name;
  std::string text;
  std::string types;
  // Holds one entry per type letter, each in the form shown() produces; the test asserts the sizes
  // match.
  std::vector<std::string> expected;  // per field, "~" = unchanged
  int last_line;                      // line_number() after the read
};

// Reals are shown with %.17g, so "1000" is exactly 1000.0 and "0.014999999999999999"
// is the double nearest to 1.5E-2.
const std::vector<GoodCase> kGood = {
    {"blanks", "1 2   3\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"tabs and CR as blanks", "1\t2\t\t3\r\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"commas", "1,2,3\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"commas with blanks", "1 , 2 ,3\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"two lines", "1 2\n3\nnext\n", "iii", {"1", "2", "3"}, 2},
    {"empty lines skipped", "1 2\n\n  \n3 9\nnext\n", "iii", {"1", "2", "3"}, 4},
    {"rest of last line skipped", "1,2,3 abc 'x\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"trailing comma", "1,2,3,\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"comma at line end", "1,2,\n3\nnext\n", "iii", {"1", "2", "3"}, 2},
    {"slash", "1 2/ 3\nnext\n", "iii", {"1", "2", kUnchanged}, 1},
    {"slash after comma", "1,/\nnext\n", "iii", {"1", kUnchanged, kUnchanged}, 1},
    {"slash alone", "/\nnext\n", "iii", {kUnchanged, kUnchanged, kUnchanged}, 1},
    {"slash on a later line", "1 2\n / 9\nnext\n", "iii", {"1", "2", kUnchanged}, 2},
    {"slash after all fields", "1 2 3/\nnext\n", "iii", {"1", "2", "3"}, 1},
    {"null between commas", "1,,3\nnext\n", "iii", {"1", kUnchanged, "3"}, 1},
    {"null between commas and blanks", "1, ,3\nnext\n", "iii", {"1", kUnchanged, "3"}, 1},
    {"leading comma", ",2,3\nnext\n", "iii", {kUnchanged, "2", "3"}, 1},
    {"two leading commas", ",,3\nnext\n", "iii", {kUnchanged, kUnchanged, "3"}, 1},
    // gfortran: the line end between two commas is a blank, so a null value.
    {"null across line end", "1,\n,3\nnext\n", "iii", {"1", kUnchanged, "3"}, 2},
    // gfortran: a comma after blanks and a line end is the separator.
    {"comma on next line", "1\n,\n3\nnext\n", "ii", {"1", "3"}, 3},
    {"last field null", "1,2,,\n3\n", "iii", {"1", "2", kUnchanged}, 1},
    {"repeat value", "2*5 7\nnext\n", "iii", {"5", "5", "7"}, 1},
    {"repeat fills record", "3*5\nnext\n", "iii", {"5", "5", "5"}, 1},
    // gfortran: copies beyond the record's fields are ignored.
    {"repeat beyond record", "4*5 6\nnext\n", "iii", {"5", "5", "5"}, 1},
    {"repeat null", "2* 7\nnext\n", "iii", {kUnchanged, kUnchanged, "7"}, 1},
    {"repeat null then comma", "2*,5\nnext\n", "iii", {kUnchanged, kUnchanged, "5"}, 1},
    {"repeat null then slash", "1 2*/ 9\nnext\n", "iii", {"1", kUnchanged, kUnchanged}, 1},
    {"repeat null at line end", "2*\n5\nnext\n", "iii", {kUnchanged, kUnchanged, "5"}, 2},
    {"repeat real", "2*1.5,3\nnext\n", "rrr", {"1.5", "1.5", "3"}, 1},
    {"repeat across types", "3*4\nnext\n", "irt", {"4", "4", "[4       ]"}, 1},
    {"signed integers",
     "+5 -0 -2147483648 2147483647 007\n",
     "iiiii",
     {"5", "0", "-2147483648", "2147483647", "7"},
     1},
    {"reals", "1 .5 5. +.5e1 -2.25\n", "rrrrr", {"1", "0.5", "5", "5", "-2.25"}, 1},
    {"exponents",
     "1.5d2 1.5D-2 1.5e+2 1.0E+03 2E1\n",
     "rrrrr",
     {"150", "0.014999999999999999", "150", "1000", "20"},
     1},
    // gfortran: an exponent may be a sign and digits without a letter.
    {"exponent without letter", "1.0+3 1-3 2.5+0\n", "rrr", {"1000", "0.001", "2.5"}, 1},
    {"decimal digits",
     "0.1 123456789012345678901234567890\n",
     "rr",
     {"0.10000000000000001", "1.2345678901234568e+29"},
     1},
    // gfortran: a value too small for a double reads as zero.
    {"underflow", "1e-999 -1d-400 4e-320\n", "rrr", {"0", "-0", "3.999955468730732e-320"}, 1},
    {"unquoted words", "abc def\nnext\n", "tt", {"[abc     ]", "[def     ]"}, 1},
    {"word ends at comma and slash",
     "ab,cd/ef\nnext\n",
     "ttt",
     {"[ab      ]", "[cd      ]", kUnchanged},
     1},
    {"word cut to width", "abcdefghijkl x\nnext\n", "tt", {"[abcdefgh]", "[x       ]"}, 1},
    {"word with quote and star",
     "ab'cd ab*c 12ab\n",
     "ttt",
     {"[ab'cd   ]", "[ab*c    ]", "[12ab    ]"},
     1},
    {"quoted with blanks", "'abc def' x\nnext\n", "tt", {"[abc def ]", "[x       ]"}, 1},
    {"quotation marks, doubled", "\"ab\"\"c\" 'it''s'\n", "tt", {"[ab\"c    ]", "[it's    ]"}, 1},
    {"quoted slash and comma", "'a/b,c' x\n", "tt", {"[a/b,c   ]", "[x       ]"}, 1},
    {"empty quoted", "'' x\n", "tt", {"[        ]", "[x       ]"}, 1},
    {"quoted cut to width", "'abcdefghijklmnopq' e\n", "tt", {"[abcdefgh]", "[e       ]"}, 1},
    // gfortran: a quoted text goes on over line ends, which are not part of it.
    {"quoted over lines", "'ab\n\ncd' e\nnext\n", "tt", {"[abcd    ]", "[e       ]"}, 3},
    {"adjacent quoted", "'a' 'b'\n", "tt", {"[a       ]", "[b       ]"}, 1},
    {"repeat quoted", "2*'a b'\n", "tt", {"[a b     ]", "[a b     ]"}, 1},
    {"repeat word", "2*3*4\n", "tt", {"[3*4     ]", "[3*4     ]"}, 1},
    {"mixed", "1 2.5 'two words' 7\n", "irt", {"1", "2.5", "[two word]"}, 1},
    // A 15-integer CONTROL record written over two lines, or with a repeat.
    {"CONTROL over two lines",
     "1 2 3 4 5 6 7 8\n9 10 11 12 13 14 15\nnext\n",
     "iiiiiiiiiiiiiii",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"},
     2},
    {"CONTROL with 3*0",
     "1 3*0 5 6 2 0 0 0 1 0 0 0 2\n",
     "iiiiiiiiiiiiiii",
     {"1", "0", "0", "0", "5", "6", "2", "0", "0", "0", "1", "0", "0", "0", "2"},
     1},
    {"CONTROL slash after 14",
     "1,0,0,0,0,0,0,0,0,0,0,0,0,0/\n",
     "iiiiiiiiiiiiiii",
     {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", kUnchanged},
     1},
};

// Each case gets a fresh InputFile over its own text. The trailing "next" line shows, through
// last_line, that the read stops on the line where its record ends.
TEST(FreeFormat, ReadsRecordsLikeListDirectedRead) {
  for (const GoodCase& c : kGood) {
    SCOPED_TRACE(c.name);
    InputFile in;
    in.open_text(c.text);
    Record rec(c.types);
    in.read("REC", rec.fields);
    // Stops the case before indexing expected past its end when a table entry has the wrong number
    // of expectations.
    ASSERT_EQ(c.expected.size(), c.types.size());
    for (size_t k = 0; k < c.types.size(); ++k) EXPECT_EQ(rec.shown(k), c.expected[k]) << k;
    EXPECT_EQ(in.line_number(), c.last_line);
  }
}

TEST(FreeFormat, NextRecordStartsOnTheFollowingLine) {
  InputFile in;
  // Before any text is opened the line count is 0.
  EXPECT_EQ(in.line_number(), 0);
  in.open_text("TITLE LINE\n1 2 3 4\n\n5,6\n7 8 / 9\n10\n");
  EXPECT_EQ(in.read_text("TITLE", 5), "TITLE");
  int a = 0, b = 0, c = 0;
  in.read("A", {a, b});
  EXPECT_EQ(a * 10 + b, 12);
  EXPECT_EQ(in.line_number(), 2);
  in.read("B", {a, b, c});
  EXPECT_EQ(a * 100 + b * 10 + c, 567);
  EXPECT_EQ(in.line_number(), 5);
  in.read("C", {a});
  EXPECT_EQ(a, 10);
  EXPECT_EQ(in.line_number(), 6);
}

TEST(FreeFormat, RecordWithoutFieldsSkipsOneLine) {
  InputFile in;
  in.open_text("1 2\n3\n");
  // The explicit std::vector<Field> selects the overload that takes a field list, since an empty
  // brace list alone would not name one.
  in.read("SKIP", std::vector<Field>{});
  int a = 0;
  in.read("A", {a});
  EXPECT_EQ(a, 3);
}

struct BadCase {
  std::string text;
  std::string types;
  std::string message;
};

// REC is not in the field table, so its fields are named by number only.
const std::vector<BadCase> kBad = {
    {"1 2\nabc\n", "iii",
     "line 2, record REC, field 3: cannot read \"abc\" as an integer (record REC takes 3 values; "
     "line 1 held 2 of them, so the record went on into line 2)"},
    {"1.5\n", "i", "line 1, record REC, field 1: cannot read \"1.5\" as an integer"},
    {"5.\n", "i", "line 1, record REC, field 1: cannot read \"5.\" as an integer"},
    {"1e3\n", "i", "line 1, record REC, field 1: cannot read \"1e3\" as an integer"},
    {"5abc\n", "i", "line 1, record REC, field 1: cannot read \"5abc\" as an integer"},
    {"-\n", "i", "line 1, record REC, field 1: cannot read \"-\" as an integer"},
    {"'5'\n", "i", "line 1, record REC, field 1: cannot read \"'5'\" as an integer"},
    {"2 *5\n", "ii", "line 1, record REC, field 2: cannot read \"*5\" as an integer"},
    {"1;2\n", "ii", "line 1, record REC, field 1: cannot read \"1;2\" as an integer"},
    {"2*x\n", "ii", "line 1, record REC, field 1: cannot read \"x\" as an integer"},
    {"\n2147483648\n", "i",
     "line 2, record REC, field 1: integer \"2147483648\" is out of range (record REC takes 1 "
     "value; line 1 held 0 of them, so the record went on into line 2)"},
    {"-2147483649\n", "i", "line 1, record REC, field 1: integer \"-2147483649\" is out of range"},
    {"99999999999999999999999\n", "i",
     "line 1, record REC, field 1: integer \"99999999999999999999999\" is out of range"},
    {"0*5 1 2\n", "iii", "line 1, record REC, field 1: repeat count in \"0*5\" must be at least 1"},
    {"2147483648*1\n", "i",
     "line 1, record REC, field 1: repeat count in \"2147483648*1\" is out of range"},
    {"abc\n", "r", "line 1, record REC, field 1: cannot read \"abc\" as a real number"},
    {".\n", "r", "line 1, record REC, field 1: cannot read \".\" as a real number"},
    {".e5\n", "r", "line 1, record REC, field 1: cannot read \".e5\" as a real number"},
    {"1e\n", "r", "line 1, record REC, field 1: cannot read \"1e\" as a real number"},
    {"1e+\n", "r", "line 1, record REC, field 1: cannot read \"1e+\" as a real number"},
    {"1E 5\n", "rr", "line 1, record REC, field 1: cannot read \"1E\" as a real number"},
    {"1.2.3\n", "r", "line 1, record REC, field 1: cannot read \"1.2.3\" as a real number"},
    {"1.5q2\n", "r", "line 1, record REC, field 1: cannot read \"1.5q2\" as a real number"},
    {"nan\n", "r", "line 1, record REC, field 1: cannot read \"nan\" as a real number"},
    {"-Infinity\n", "r", "line 1, record REC, field 1: cannot read \"-Infinity\" as a real number"},
    {"\"1\"\n", "r", "line 1, record REC, field 1: cannot read \"\"1\"\" as a real number"},
    {"1e999\n", "r", "line 1, record REC, field 1: real number \"1e999\" is out of range"},
    {"-1d99999999999999999999\n", "r",
     "line 1, record REC, field 1: real number \"-1d99999999999999999999\" is out of range"},
    {"'abc'def x\n", "tt",
     "line 1, record REC, field 1: cannot read \"'abc'def\": a blank, comma or slash must follow "
     "the closing quote"},
    {"1 'abc\n\n", "it",
     "line 1, record REC, field 2: quoted text 'abc is not closed before the end of the file"},
    {"", "i",
     "line 1, record REC: end of the file before the record was complete; the record takes 1 "
     "value"},
    {"1 2\n", "iii",
     "line 1, record REC: end of the file before the record was complete; the record takes 3 "
     "values"},
    {"1 2\n\n\n", "iii",
     "line 3, record REC: end of the file before the record was complete; the record takes 3 "
     "values"},
    {"2*\n", "iii",
     "line 1, record REC: end of the file before the record was complete; the record takes 3 "
     "values"},
    {"1,\n", "ii",
     "line 1, record REC: end of the file before the record was complete; the record takes 2 "
     "values"},
    // Offending text is cut and made printable.
    {std::string("x\x01y\x7f\xc3\xa9\n"), "i",
     "line 1, record REC, field 1: cannot read \"x?y???\" as an integer"},
    {std::string("12") + std::string("\0", 1) + "3\n", "i",
     "line 1, record REC, field 1: cannot read \"12?3\" as an integer"},
    {std::string(100, 'z') + "\n", "r",
     "line 1, record REC, field 1: cannot read \"" + std::string(40, 'z') +
         "...\" as a real number"},
};

// Messages must match character for character, including the parenthesised hint that appears only
// when a record went on into a later line.
TEST(FreeFormat, MalformedInputEndsTheRunWithAClearMessage) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.text);
    InputFile in;
    in.open_text(c.text);
    Record rec(c.types);
    EXPECT_EQ(message_of(in, "REC", rec), c.message);
  }
}

TEST(FreeFormat, MissingRecordNamesTheLineAfterTheLast) {
  InputFile in;
  in.open_text("1\n2\n3\n");
  int a = 0;
  for (int k = 0; k < 3; ++k) in.read("A", {a});
  Record rec("i");
  EXPECT_EQ(message_of(in, "WALL", rec),
            "line 4, record WALL: end of the file before the record was complete; the record "
            "takes 1 value");
}

// The read stops at "x" in field 3. The two values already stored keep their new values 4 and 5
// and are not rolled back.
TEST(FreeFormat, FieldsBeforeAnErrorKeepTheirNewValues) {
  InputFile in;
  in.open_text("4 5 x\n");
  Record rec("iii");
  message_of(in, "REC", rec);
  EXPECT_EQ(rec.ints[0], 4);
  EXPECT_EQ(rec.ints[1], 5);
  EXPECT_EQ(rec.ints[2], kIntUnset);
}

// read_text pads each line to the given width. "A SHORT TITLE" has 13 characters, so 7 blanks
// follow, and the CR before the LF is not kept. try_read_text takes the first 70 of the 80 x's.
// The empty third line reads as 3 blanks.
TEST(FreeFormat, FixedWidthText) {
  InputFile in;
  in.open_text("A SHORT TITLE\r\n" + std::string(80, 'x') + "\n\n");
  EXPECT_EQ(in.read_text("TITLE", 20), "A SHORT TITLE       ");
  std::string out;
  ASSERT_TRUE(in.try_read_text(70, out));
  EXPECT_EQ(out, std::string(70, 'x'));
  EXPECT_EQ(in.read_text("BLANK", 3), "   ");
  EXPECT_EQ(in.line_number(), 3);
  out = "kept";
  EXPECT_FALSE(in.try_read_text(5, out));
  EXPECT_EQ(out, "kept");
  try {
    in.read_text("XSNAME", 70);
    FAIL() << "no error at the end of the file";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::InputError);
    EXPECT_EQ(end.message, "line 4, record XSNAME: end of the file before the record was complete");
  }
}

// A missing path fails to open and is not created. A directory also fails to open.
TEST(FreeFormat, OpensFilesWithoutCreatingThem) {
  const std::filesystem::path dir = testing::scratch_dir();
  const auto missing = dir / "missing.dat";
  std::filesystem::remove(missing);
  InputFile in;
  EXPECT_FALSE(in.open(missing.string()));
  EXPECT_FALSE(in.is_open());
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(in.open(dir.string()));

  const auto path = dir / "input.dat";
  // Binary mode keeps the CRLF line ends exactly as written. The last line "3" has no line end,
  // yet the read of A still completes with it.
  std::ofstream(path, std::ios::binary) << "TITLE\r\n1, 2\r\n3";
  ASSERT_TRUE(in.open(path.string()));
  EXPECT_TRUE(in.is_open());
  EXPECT_EQ(in.read_text("TITLE", 6), "TITLE ");
  int a = 0, b = 0, c = 0;
  in.read("A", {a, b, c});
  EXPECT_EQ(a * 100 + b * 10 + c, 123);
  // After close the file is no longer open and the line count goes back to 0.
  in.close();
  EXPECT_FALSE(in.is_open());
  EXPECT_EQ(in.line_number(), 0);
}

// The whole text, whatever the size and whether or not the source can tell
// its size: files larger than any piece of the read, an empty file, and a
// pipe.
TEST(FreeFormat, ReadsWholeFiles) {
  // The texts cover several shapes of source. big is over 200000 bytes of lines made from k * 7919
  // % 100003. There is also an empty text, one with no final line end, and a piece exactly 4096
  // bytes long.
  const std::filesystem::path dir = testing::scratch_dir();
  std::string big;
  for (int k = 0; big.size() < 200000; ++k) big += std::to_string(k * 7919 % 100003) + "\n";
  for (const std::string& text : {big, std::string(), std::string("1 2 3"), big.substr(0, 4096)}) {
    const auto path = dir / "whole.dat";
    std::ofstream(path, std::ios::binary) << text;
    // "stale" checks that read_whole_file replaces its output rather than appending, which matters
    // most for the empty file.
    std::string read = "stale";
    // The same path is overwritten on each pass. The std::ofstream temporary is destroyed, and so
    // flushed and closed, at the end of the statement before it.
    ASSERT_TRUE(read_whole_file(path.string(), read));
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);
  }
  // A pipe cannot report its size, so the reader has to read until end of file. The /proc/self/fd
  // path opens the read end by name, which needs Linux.
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  const std::string piped = big.substr(0, 20000);
  // Nothing reads from the pipe until later in this same thread, so all 20000 bytes must fit in
  // the pipe's buffer or this write would block.
  ASSERT_EQ(write(fd[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  // Closing the write end is what lets the reader see end of file after the 20000 bytes.
  close(fd[1]);
  std::string read;
  EXPECT_TRUE(read_whole_file("/proc/self/fd/" + std::to_string(fd[0]), read));
  close(fd[0]);
  EXPECT_TRUE(read == piped) << read.size();
}

}  // namespace
}  // namespace korven
