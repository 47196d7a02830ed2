# Writes files.list in the resource folder: every file the folder holds, one name a line. The programs
# check a data folder against it at start, so a folder with files missing is reported, not played.
# The file is rewritten only when the list changes.
file(GLOB_RECURSE names RELATIVE "${DIR}" LIST_DIRECTORIES false "${DIR}/*")
list(REMOVE_ITEM names files.list)
list(FILTER names EXCLUDE REGEX "(^|/)\\.")  # temporaries of a run in progress
list(SORT names)
list(JOIN names "\n" text)
file(WRITE "${DIR}/files.list.tmp" "${text}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${DIR}/files.list.tmp" "${DIR}/files.list")
file(REMOVE "${DIR}/files.list.tmp")
