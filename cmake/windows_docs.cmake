# Makes the text files of the Windows zip: the manual written for Windows and the README, each
# in English and in Japanese, and the licence, with the version filled in, CR LF line ends, and a
# UTF-8 byte order mark on any text that is not pure ASCII, so that Notepad and Get-Content in
# Windows PowerShell 5.1 read it as UTF-8 rather than in the system's code page. Run with
# -DSOURCE_DIR, -DBINARY_DIR and -DVERSION.
string(ASCII 239 187 191 byte_order_mark)

function(write_windows_text path text)
  string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(NOT text MATCHES "^[\t\r\n -~]*$")
    set(text "${byte_order_mark}${text}")
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

set(out "${BINARY_DIR}/windows-docs")
file(MAKE_DIRECTORY "${out}")
foreach(pair "packaging/d88music-windows.txt:d88music.txt"
             "packaging/d88music-ja.txt:d88music-ja.txt" "packaging/README-windows.txt:README.txt"
             "packaging/README-windows-ja.txt:README-ja.txt" "LICENSE:LICENSE.txt")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  file(READ "${SOURCE_DIR}/${source}" text)
  write_windows_text("${out}/${target}" "${text}")
endforeach()
