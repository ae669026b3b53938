! Writes random values through F, kPF, E, 1PE, G and I edit descriptors of
! many widths with the Fortran runtime, one line per field:
!   R <value bits in hex> <descriptor> |<text>|
!   I <integer> <descriptor> |<text>|
! The report formatter must write the same text for the same value and
! descriptor. Arguments: seed (non-zero) and number of lines.
program format_diff
  use, intrinsic :: iso_fortran_env, only: int64, real64
  implicit none
  integer(int64) :: state
  integer :: count, n, pick, w, d, k
  character(len=32) :: arg
  character(len=32) :: desc
  character(len=64) :: fmt
  character(len=300) :: text
  real(real64) :: x
  integer(int64) :: bits
  integer :: iv

  state = 20261214_int64
  count = 100000
  if (command_argument_count() >= 1) then
    call get_command_argument(1, arg)
    read (arg, *) state
  end if
  if (command_argument_count() >= 2) then
    call get_command_argument(2, arg)
    read (arg, *) count
  end if
  if (state == 0) state = 1

  do n = 1, count
    pick = below(12)
    if (pick >= 10) then
      iv = below(2000000000) - 1000000000
      if (below(3) == 0) iv = iv / (10 ** below(9))
      w = 1 + below(14)
      if (below(2) == 0) then
        write (desc, '(a,i0)') 'I', w
      else
        write (desc, '(a,i0,a,i0)') 'I', w, '.', below(w + 1)
      end if
      fmt = '(' // trim(desc) // ')'
      write (text, fmt) iv
      write (*, '(a,i0,1x,a,1x,a,a,a)') 'I ', iv, trim(desc), '|', text(1:width(desc)), '|'
      cycle
    end if
    x = random_value()
    w = 1 + below(40)
    select case (pick)
    case (0:2)
      d = below(min(w, 22) + 1)
      write (desc, '(a,i0,a,i0)') 'F', w, '.', d
    case (3)
      k = below(6) - 3
      d = below(min(w, 12) + 1)
      write (desc, '(i0,a,i0,a,i0)') k, 'PF', w, '.', d
    case (4:5)
      d = 1 + below(min(w, 22))
      write (desc, '(a,i0,a,i0)') 'E', w, '.', d
    case (6:7)
      d = below(min(w, 22) + 1)
      write (desc, '(a,i0,a,i0)') '1PE', w, '.', d
    case default
      d = 1 + below(min(w, 18))
      write (desc, '(a,i0,a,i0)') 'G', w, '.', d
    end select
    fmt = '(' // trim(desc) // ')'
    write (text, fmt) x
    bits = transfer(x, bits)
    write (*, '(a,z16.16,1x,a,1x,a,a,a)') 'R ', bits, trim(desc), '|', text(1:w), '|'
  end do

contains

  ! Next number of a xorshift generator: the same stream on every machine.
  integer(int64) function next()
    state = ieor(state, ishft(state, 13))
    state = ieor(state, ishft(state, -7))
    state = ieor(state, ishft(state, 17))
    next = state
  end function next

  ! A whole number in 0 .. n-1.
  integer function below(n)
    integer, intent(in) :: n
    below = int(modulo(ishft(next(), -11), int(n, int64)))
  end function below

  ! A uniform number in [0, 1).
  real(real64) function unit()
    unit = real(ishft(next(), -11), real64) / 9007199254740992.0_real64
  end function unit

  ! Width of an integer descriptor "Iw" or "Iw.m".
  integer function width(desc)
    character(len=*), intent(in) :: desc
    integer :: dot
    dot = index(desc, '.')
    if (dot == 0) then
      read (desc(2:), *) width
    else
      read (desc(2:dot - 1), *) width
    end if
  end function width

  ! Values that try the rounding: random bit patterns, zeros, decimals,
  ! binary fractions that are exact halfway cases, values just below a power
  ! of ten (they round up into a new decade), extremes and a log-uniform spread.
  real(real64) function random_value() result(v)
    integer(int64) :: b
    integer :: e
    real(real64), parameter :: extremes(10) = [1.0e-300_real64, 1.0e300_real64, &
        4.9406564584124654e-324_real64, 1.7976931348623157e308_real64, 1.0e-50_real64, &
        1.0e100_real64, 1.0e-100_real64, 9.9999999999999997e99_real64, 1.0_real64, 0.5_real64]
    select case (below(8))
    case (0)
      do
        b = next()
        if (ibits(b, 52, 11) /= 2047) exit
      end do
      v = transfer(b, v)
    case (1)
      v = 0.0_real64
    case (2)
      v = real(below(100000), real64) * 10.0_real64 ** (below(41) - 20)
    case (3)
      v = real(below(100000), real64) / 2.0_real64 ** (1 + below(12))
    case (4)
      e = 1 + below(12)
      v = (10.0_real64 ** e - real(below(10), real64) * unit()) / 10.0_real64 ** e
      v = v * 10.0_real64 ** (below(31) - 15)
    case (5)
      v = extremes(1 + below(size(extremes)))
    case default
      v = (1.0_real64 + 9.0_real64 * unit()) * 10.0_real64 ** (below(628) - 320)
    end select
    if (below(2) == 0) v = -v
  end function random_value

end program format_diff
