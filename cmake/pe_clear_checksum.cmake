# Script mode: cmake -DFILE=<image.exe> -P pe_clear_checksum.cmake
# GNU ld always fills in the PE header checksum and has no switch to leave it out; Lumetra.exe carries 0
# there. Overwrites the 4 bytes in place after checking that FILE is a PE image.
file(READ ${FILE} dos_magic LIMIT 2 HEX)
file(READ ${FILE} pe_offset_hex OFFSET 60 LIMIT 4 HEX)
string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" pe_offset_hex "${pe_offset_hex}")
math(EXPR pe_offset "0x${pe_offset_hex}")
file(READ ${FILE} pe_magic OFFSET ${pe_offset} LIMIT 4 HEX)
if(NOT dos_magic STREQUAL "4d5a" OR NOT pe_magic STREQUAL "50450000")
  message(FATAL_ERROR "${FILE} is not a PE image")
endif()
# Signature (4 bytes) and file header (20) come first; the checksum is at offset 64 of the optional header.
math(EXPR checksum_offset "${pe_offset} + 4 + 20 + 64")
execute_process(
  COMMAND dd if=/dev/zero of=${FILE} bs=1 seek=${checksum_offset} count=4 conv=notrunc status=none
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not clear the header checksum of ${FILE}")
endif()
