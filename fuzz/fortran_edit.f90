! The Fortran runtime's field writer, called from the format fuzzer: writes x
! through the edit descriptor desc into text (blank-filled to text_len).
subroutine fortran_edit(x, desc, desc_len, text, text_len) bind(c, name='fortran_edit')
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int
  implicit none
  real(c_double), value :: x
  integer(c_int), value :: desc_len, text_len
  character(kind=c_char), intent(in) :: desc(desc_len)
  character(kind=c_char), intent(out) :: text(text_len)
  character(len=80) :: fmt
  character(len=300) :: buf
  integer :: i
  fmt = '('
  do i = 1, desc_len
    fmt(i + 1:i + 1) = desc(i)
  end do
  fmt(desc_len + 2:desc_len + 2) = ')'
  write (buf, fmt) x
  do i = 1, text_len
    text(i) = buf(i:i)
  end do
end subroutine fortran_edit
