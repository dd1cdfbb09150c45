# Lists the files the demo cut, with their sizes: cmake -DDIR=... -P list_files.cmake
file(GLOB names RELATIVE ${DIR} ${DIR}/DRIVER ${DIR}/MUS*)
list(SORT names)
message("Files in ${DIR}:")
foreach(name IN LISTS names)
  file(SIZE ${DIR}/${name} size)
  message("  ${name}  ${size} bytes")
endforeach()
