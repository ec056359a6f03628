# What a shipped binary goes through in the release build: the debug information moves into a
# file of its own beside it (name.dll.debug), the binary is stripped and keeps a link to that
# file, so a crash address from a user's machine can still be resolved against the build.
option(VRP_SPLIT_DEBUG "Strip shipped binaries and keep their debug information beside them" OFF)

find_program(VRP_OBJCOPY x86_64-w64-mingw32-objcopy REQUIRED)
find_program(VRP_STRIP x86_64-w64-mingw32-strip REQUIRED)

function(vrp_ship_binary target)
  if(NOT VRP_SPLIT_DEBUG)
    return()
  endif()
  set(file $<TARGET_FILE_NAME:${target}>)
  # The debug link stores a bare file name and a checksum: the .debug file must sit beside the
  # binary under that name, hence the steps run in the output folder.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VRP_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${VRP_STRIP} --strip-all ${file}
    COMMAND ${VRP_OBJCOPY} --add-gnu-debuglink=${file}.debug ${file}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Splitting the debug information of ${file}"
    VERBATIM)
endfunction()
