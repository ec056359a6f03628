# Signing is configured from the environment (VRP_SIGN_PKCS12, VRP_SIGN_PASSWORD_FILE,
# VRP_SIGN_TIMESTAMP_URL; see scripts/sign), which a build does not track by itself: a package
# built unsigned would stay unsigned after a certificate was configured, and a signed one would
# stay signed after it was removed. So every build writes the configuration it finds into one
# file of the build tree, rewritten only when it changed, and whatever signs depends on that file.
#
#   include(cmake/signing.cmake)
#   vrp_signed_output(OUTPUT <file> COMMAND <command>... [DEPENDS <file or target>...] [COMMENT <text>])
#
# is add_custom_command with that dependency added. The file holds the certificate's path and
# content digest, the password file's path and the time-stamp service, never a password.
#
# Run as a script, it writes the file: cmake -DOUT=<file> -P signing.cmake

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT OUT)
    message(FATAL_ERROR "signing.cmake: -DOUT=<file> is required")
  endif()
  set(certificate "$ENV{VRP_SIGN_PKCS12}")
  if(certificate STREQUAL "")
    set(content "certificate: none\n")
  else()
    if(EXISTS "${certificate}" AND NOT IS_DIRECTORY "${certificate}")
      file(SHA256 "${certificate}" digest)
    else()
      set(digest "not readable")
    endif()
    set(content "certificate: ${certificate}\ncertificate sha256: ${digest}\n"
                "password file: $ENV{VRP_SIGN_PASSWORD_FILE}\ntime stamp: $ENV{VRP_SIGN_TIMESTAMP_URL}\n")
    string(JOIN "" content ${content})
  endif()
  # An unchanged file is left untouched, so nothing depending on it is rebuilt.
  set(written "")
  if(EXISTS "${OUT}")
    file(READ "${OUT}" written)
  endif()
  if(NOT written STREQUAL content)
    file(WRITE "${OUT}" "${content}")
  endif()
  return()
endif()

set(VRP_SIGNING_CONFIGURATION ${CMAKE_BINARY_DIR}/signing-configuration.txt)
if(NOT TARGET vrp_signing_configuration)
  # Runs in every build; as a byproduct the file is only looked at again, not taken as changed.
  add_custom_target(vrp_signing_configuration
    COMMAND ${CMAKE_COMMAND} -DOUT=${VRP_SIGNING_CONFIGURATION} -P ${CMAKE_CURRENT_LIST_FILE}
    BYPRODUCTS ${VRP_SIGNING_CONFIGURATION}
    COMMENT "Signing configuration from the environment"
    VERBATIM)
endif()

function(vrp_signed_output)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "OUTPUT;COMMENT" "COMMAND;DEPENDS")
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${ARG_COMMAND}
    DEPENDS ${ARG_DEPENDS} ${VRP_SIGNING_CONFIGURATION} vrp_signing_configuration
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
endfunction()
