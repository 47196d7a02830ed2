# Writes files.txt in the resource folder: every file the folder holds, one name a line. The programs
# check a data folder against it at start, so a folder with files missing is reported, not played.
# The file is rewritten only when the list changes.
file(GLOB_RECURSE names RELATIVE "${DIR}" LIST_DIRECTORIES false "${DIR}/*")
list(REMOVE_ITEM names files.txt)
list(FILTER names EXCLUDE REGEX "(^|/)\\.")  # temporaries of a run in progress
list(SORT names)
list(JOIN names "\n" text)
file(WRITE "${DIR}/files.txt.tmp" "${text}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${DIR}/files.txt.tmp" "${DIR}/files.txt")
file(REMOVE "${DIR}/files.txt.tmp")
