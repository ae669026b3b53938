! Reads each text of the list-directed reader table with a list-directed
! READ and writes what the fields hold afterwards ("~" for a field the read
! left unchanged) and how many lines the read took, one line per case in the
! form of the table of tests/freeformat_test.cpp (reals in full precision).
! Built and run by the reference_tables target.
program listdirected_table
  implicit none
  character, parameter :: lf = achar(10), cr = achar(13), tab = achar(9)
  call case_('blanks', &
      '1 2   3' // lf // 'next' // lf, 'iii')
  call case_('tabs and CR as blanks', &
      '1' // tab // '2' // tab // tab // '3' // cr // lf // 'next' // lf, 'iii')
  call case_('commas', &
      '1,2,3' // lf // 'next' // lf, 'iii')
  call case_('commas with blanks', &
      '1 , 2 ,3' // lf // 'next' // lf, 'iii')
  call case_('two lines', &
      '1 2' // lf // '3' // lf // 'next' // lf, 'iii')
  call case_('empty lines skipped', &
      '1 2' // lf // lf // '  ' // lf // '3 9' // lf // 'next' // lf, 'iii')
  call case_('rest of last line skipped', &
      '1,2,3 abc ''x' // lf // 'next' // lf, 'iii')
  call case_('trailing comma', &
      '1,2,3,' // lf // 'next' // lf, 'iii')
  call case_('comma at line end', &
      '1,2,' // lf // '3' // lf // 'next' // lf, 'iii')
  call case_('slash', &
      '1 2/ 3' // lf // 'next' // lf, 'iii')
  call case_('slash after comma', &
      '1,/' // lf // 'next' // lf, 'iii')
  call case_('slash alone', &
      '/' // lf // 'next' // lf, 'iii')
  call case_('slash on a later line', &
      '1 2' // lf // ' / 9' // lf // 'next' // lf, 'iii')
  call case_('slash after all fields', &
      '1 2 3/' // lf // 'next' // lf, 'iii')
  call case_('null between commas', &
      '1,,3' // lf // 'next' // lf, 'iii')
  call case_('null between commas and blanks', &
      '1, ,3' // lf // 'next' // lf, 'iii')
  call case_('leading comma', &
      ',2,3' // lf // 'next' // lf, 'iii')
  call case_('two leading commas', &
      ',,3' // lf // 'next' // lf, 'iii')
  call case_('null across line end', &
      '1,' // lf // ',3' // lf // 'next' // lf, 'iii')
  call case_('comma on next line', &
      '1' // lf // ',' // lf // '3' // lf // 'next' // lf, 'ii')
  call case_('last field null', &
      '1,2,,' // lf // '3' // lf, 'iii')
  call case_('repeat value', &
      '2*5 7' // lf // 'next' // lf, 'iii')
  call case_('repeat fills record', &
      '3*5' // lf // 'next' // lf, 'iii')
  call case_('repeat beyond record', &
      '4*5 6' // lf // 'next' // lf, 'iii')
  call case_('repeat null', &
      '2* 7' // lf // 'next' // lf, 'iii')
  call case_('repeat null then comma', &
      '2*,5' // lf // 'next' // lf, 'iii')
  call case_('repeat null then slash', &
      '1 2*/ 9' // lf // 'next' // lf, 'iii')
  call case_('repeat null at line end', &
      '2*' // lf // '5' // lf // 'next' // lf, 'iii')
  call case_('repeat real', &
      '2*1.5,3' // lf // 'next' // lf, 'rrr')
  call case_('repeat across types', &
      '3*4' // lf // 'next' // lf, 'irt')
  call case_('signed integers', &
      '+5 -0 -2147483648 2147483647 007' // lf, 'iiiii')
  call case_('reals', &
      '1 .5 5. +.5e1 -2.25' // lf, 'rrrrr')
  call case_('exponents', &
      '1.5d2 1.5D-2 1.5e+2 1.0E+03 2E1' // lf, 'rrrrr')
  call case_('exponent without letter', &
      '1.0+3 1-3 2.5+0' // lf, 'rrr')
  call case_('decimal digits', &
      '0.1 123456789012345678901234567890' // lf, 'rr')
  call case_('underflow', &
      '1e-999 -1d-400 4e-320' // lf, 'rrr')
  call case_('unquoted words', &
      'abc def' // lf // 'next' // lf, 'tt')
  call case_('word ends at comma and slash', &
      'ab,cd/ef' // lf // 'next' // lf, 'ttt')
  call case_('word cut to width', &
      'abcdefghijkl x' // lf // 'next' // lf, 'tt')
  call case_('word with quote and star', &
      'ab''cd ab*c 12ab' // lf, 'ttt')
  call case_('quoted with blanks', &
      '''abc def'' x' // lf // 'next' // lf, 'tt')
  call case_('quotation marks, doubled', &
      '"ab""c" ''it''''s''' // lf, 'tt')
  call case_('quoted slash and comma', &
      '''a/b,c'' x' // lf, 'tt')
  call case_('empty quoted', &
      ''''' x' // lf, 'tt')
  call case_('quoted cut to width', &
      '''abcdefghijklmnopq'' e' // lf, 'tt')
  call case_('quoted over lines', &
      '''ab' // lf // lf // 'cd'' e' // lf // 'next' // lf, 'tt')
  call case_('adjacent quoted', &
      '''a'' ''b''' // lf, 'tt')
  call case_('repeat quoted', &
      '2*''a b''' // lf, 'tt')
  call case_('repeat word', &
      '2*3*4' // lf, 'tt')
  call case_('mixed', &
      '1 2.5 ''two words'' 7' // lf, 'irt')
  call case_('CONTROL over two lines', &
      '1 2 3 4 5 6 7 8' // lf // '9 10 11 12 13 14 15' // lf // 'next' // lf, 'iiiiiiiiiiiiiii')
  call case_('CONTROL with 3*0', &
      '1 3*0 5 6 2 0 0 0 1 0 0 0 2' // lf, 'iiiiiiiiiiiiiii')
  call case_('CONTROL slash after 14', &
      '1,0,0,0,0,0,0,0,0,0,0,0,0,0/' // lf, 'iiiiiiiiiiiiiii')
contains

  subroutine case_(name, text, types)
    character(*), intent(in) :: name, text, types
    integer, parameter :: unset_i = -777
    real(8), parameter :: unset_r = -777d0
    character(len=8), parameter :: unset_t = 'UNSET   '
    integer :: iv(15), u, n, total, rest, ios, k
    real(8) :: rv(15)
    character(len=8) :: tv(15)
    character(len=400) :: line, shown
    character(len=4000) :: values
    iv = unset_i
    rv = unset_r
    tv = unset_t
    n = len(types)
    open (newunit=u, file='listdirected.tmp', access='stream', form='unformatted', status='replace')
    write (u) text
    close (u)
    total = count_lines()
    open (newunit=u, file='listdirected.tmp', status='old', form='formatted')
    ios = 0
    select case (types)
    case ('irt')
      read (u, *, iostat=ios) iv(1), rv(2), tv(3)
    case default
      if (types(1:1) == 'i') read (u, *, iostat=ios) (iv(k), k=1, n)
      if (types(1:1) == 'r') read (u, *, iostat=ios) (rv(k), k=1, n)
      if (types(1:1) == 't') read (u, *, iostat=ios) (tv(k), k=1, n)
    end select
    if (ios > 0) then
      ! The runtime rejects the text: no value to show.
      close (u, status='delete')
      print '(a)', '    // "' // name // '": the list-directed READ rejects this text'
      return
    end if
    rest = 0
    do
      read (u, '(a)', iostat=ios) line
      if (ios /= 0) exit
      rest = rest + 1
    end do
    close (u, status='delete')
    values = ''
    do k = 1, n
      select case (types(k:k))
      case ('i')
        if (iv(k) == unset_i) then
          shown = '~'
        else
          write (shown, '(I0)') iv(k)
        end if
      case ('r')
        if (rv(k) == unset_r) then
          shown = '~'
        else
          write (shown, '(ES25.17E3)') rv(k)
          shown = adjustl(shown)
        end if
      case default
        if (tv(k) == unset_t) then
          shown = '~'
        else
          shown = '[' // tv(k) // ']'
        end if
      end select
      if (k > 1) values = trim(values) // ', '
      values = trim(values) // '"' // trim(shown) // '"'
    end do
    write (line, '(I0)') total - rest
    print '(a)', '    {"' // name // '", "' // types // '", {' // trim(values) // '}, ' // trim(line) // '},'
  end subroutine case_
  ! Lines of the scratch file; a last line without its line end counts.
  integer function count_lines()
    integer :: v, c, ios
    character :: ch
    open (newunit=v, file='listdirected.tmp', access='stream', form='unformatted', status='old')
    count_lines = 0
    c = 0
    do
      read (v, iostat=ios) ch
      if (ios /= 0) exit
      c = c + 1
      if (ch == lf) count_lines = count_lines + 1
    end do
    if (c > 0 .and. ch /= lf) count_lines = count_lines + 1
    close (v)
  end function count_lines
end program listdirected_table
