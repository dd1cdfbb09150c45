# Makes the text files of the Windows zip: the manual as plain text from the man page, and the
# README and the licence with CR LF line ends. Run with -DSOURCE_DIR, -DBINARY_DIR, -DVERSION and
# -DGROFF.
function(write_crlf path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

set(out "${BINARY_DIR}/windows-docs")
file(MAKE_DIRECTORY "${out}")

# Plain text: no overstrike for bold or underline, so any editor shows it.
execute_process(
  COMMAND "${GROFF}" -man -Tutf8 -P-c -P-b -P-u "${BINARY_DIR}/d88music.1"
  OUTPUT_VARIABLE manual
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on the manual page: ${errors}")
endif()
write_crlf("${out}/d88music.txt" "${manual}")

file(READ "${SOURCE_DIR}/packaging/README-windows.txt" readme)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" readme "${readme}")
write_crlf("${out}/README.txt" "${readme}")

file(READ "${SOURCE_DIR}/LICENSE" license)
write_crlf("${out}/LICENSE.txt" "${license}")
