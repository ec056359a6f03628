# The languages the add-in ships. Adding one is its folder lang/<folder>/ (VRPRes.rc with every
# string of resources/ResourceIds.h, and tutorial.ms when it has a tutorial of its own) and one
# line in the list at the end of this file. Everything else follows from the list: the language
# libraries, the tutorials, the installer package and its test, the add-in's choice of tutorial.
#
#   vrp_language(<folder> [TUTORIAL] [GROFF_LANGUAGE <groff language>])
#
#   <folder>         the folder below lang\ beside the add-in, the name the host reports
#   TUTORIAL         the language has its own tutorial, lang/<folder>/tutorial.ms; a language
#                    without one opens the English tutorial
#   GROFF_LANGUAGE   groff's macro package for the tutorial's hyphenation and fixed texts
#                    (de: groff -mde)
#
# The help file is English for every language. English comes first and has its tutorial: it is
# what every other language falls back on.
#
# Included by the top-level CMakeLists.txt, before any folder that reads the list:
#   VRP_LANGUAGES            the folders, in list order
#   VRP_TUTORIAL_LANGUAGES   the folders with a tutorial of their own
#   VRP_GROFF_LANGUAGE_<folder>
# and in the build tree lang/TutorialLanguages.h, the add-in's table of tutorial languages, and
# lang/ShippedLanguages.h, the tests' list of every language folder.
#
# Besides the shipped list, a pseudo-language for the tests only, never in the package:
#
#   vrp_pseudo_language(<folder> FROM <language> [KEEP <text id>...])
#
# lang/make-pseudo-language writes its script at build time from lang/<language>/VRPRes.rc, every
# text lengthened and accented, the KEEP texts (names, the same in every language) left as they
# are; the library lands in bin/lang/<folder>/ beside the shipped ones, for the tests and the
# sandbox host. It sets VRP_PSEUDO_LANGUAGES, VRP_PSEUDO_FROM_<folder>, VRP_PSEUDO_KEEP_<folder>.

function(vrp_language folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "TUTORIAL" "GROFF_LANGUAGE" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vrp_language(${folder}): unknown argument(s) ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  # A name the add-in accepts as a folder and the package can spell as an identifier.
  if(NOT folder MATCHES "^[A-Za-z][A-Za-z0-9_-]*$")
    message(FATAL_ERROR "vrp_language(${folder}): a language folder is a letter, then letters, digits, '-' and '_'")
  endif()
  if(folder IN_LIST VRP_LANGUAGES)
    message(FATAL_ERROR "vrp_language(${folder}): listed twice")
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${folder}/VRPRes.rc)
    message(FATAL_ERROR "vrp_language(${folder}): lang/${folder}/VRPRes.rc is missing")
  endif()
  set(languages ${VRP_LANGUAGES} ${folder})
  set(VRP_LANGUAGES ${languages} PARENT_SCOPE)
  if(ARG_TUTORIAL)
    if(NOT EXISTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${folder}/tutorial.ms)
      message(FATAL_ERROR "vrp_language(${folder} TUTORIAL): lang/${folder}/tutorial.ms is missing")
    endif()
    set(tutorials ${VRP_TUTORIAL_LANGUAGES} ${folder})
    set(VRP_TUTORIAL_LANGUAGES ${tutorials} PARENT_SCOPE)
  endif()
  if(ARG_GROFF_LANGUAGE AND NOT ARG_TUTORIAL)
    message(FATAL_ERROR "vrp_language(${folder}): GROFF_LANGUAGE is for a tutorial of its own (TUTORIAL)")
  endif()
  set(VRP_GROFF_LANGUAGE_${folder} "${ARG_GROFF_LANGUAGE}" PARENT_SCOPE)
endfunction()

function(vrp_pseudo_language folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FROM" "KEEP")
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_FROM)
    message(FATAL_ERROR "vrp_pseudo_language(${folder} FROM <language> [KEEP <text id>...])")
  endif()
  if(NOT folder MATCHES "^[A-Za-z][A-Za-z0-9_-]*$" OR folder IN_LIST VRP_LANGUAGES
     OR folder IN_LIST VRP_PSEUDO_LANGUAGES)
    message(FATAL_ERROR "vrp_pseudo_language(${folder}): a new language folder name")
  endif()
  if(NOT ARG_FROM IN_LIST VRP_LANGUAGES)
    message(FATAL_ERROR "vrp_pseudo_language(${folder}): ${ARG_FROM} is not a shipped language")
  endif()
  set(pseudo ${VRP_PSEUDO_LANGUAGES} ${folder})
  set(VRP_PSEUDO_LANGUAGES ${pseudo} PARENT_SCOPE)
  set(VRP_PSEUDO_FROM_${folder} ${ARG_FROM} PARENT_SCOPE)
  set(VRP_PSEUDO_KEEP_${folder} ${ARG_KEEP} PARENT_SCOPE)
endfunction()

set(VRP_LANGUAGES "")
set(VRP_TUTORIAL_LANGUAGES "")
set(VRP_PSEUDO_LANGUAGES "")

vrp_language(english TUTORIAL)
vrp_language(german TUTORIAL GROFF_LANGUAGE de)
vrp_language(french)
vrp_language(italian)
vrp_language(spanish)
vrp_language(japanese)
vrp_language(chinese-simplified)

# Every text of English a good 40 % longer, so a text that gets cut off or run together shows
# before a translator starts. The names stay: no translation changes their length.
vrp_pseudo_language(pseudo FROM english KEEP IDS_GROUP_TITLE IDS_TITLE IDS_PAGE_BROWSE)

list(GET VRP_LANGUAGES 0 vrp_first_language)
if(NOT vrp_first_language STREQUAL "english" OR NOT "english" IN_LIST VRP_TUTORIAL_LANGUAGES)
  message(FATAL_ERROR "lang/languages.cmake: english comes first, with its tutorial")
endif()

# The add-in opens lang\<language>\ for a language listed here and the English tutorial for any
# other; the name is compared exactly, as the host reports it.
list(JOIN VRP_TUTORIAL_LANGUAGES "\", L\"" vrp_tutorial_rows)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lang/TutorialLanguages.h CONTENT
"// Written by lang/languages.cmake from its language list.
#pragma once

namespace vrp {

// The languages with a tutorial of their own below lang\\.
inline constexpr const wchar_t* kTutorialLanguages[] = {L\"${vrp_tutorial_rows}\"};

}  // namespace vrp
" @ONLY)

# What the tests run against every language library; the add-in itself takes any folder.
list(JOIN VRP_LANGUAGES "\", L\"" vrp_language_rows)
set(vrp_tested ${VRP_LANGUAGES} ${VRP_PSEUDO_LANGUAGES})
list(JOIN vrp_tested "\", L\"" vrp_tested_rows)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lang/ShippedLanguages.h CONTENT
"// Written by lang/languages.cmake from its language list.
#pragma once

namespace vrp {

// Every language folder the package ships below lang\\, in list order (English first).
inline constexpr const wchar_t* kShippedLanguages[] = {L\"${vrp_language_rows}\"};

// The shipped languages and the pseudo-language the build makes for the tests only: the checks
// of what the libraries hold and how their texts fit run on all of them.
inline constexpr const wchar_t* kTestedLanguages[] = {L\"${vrp_tested_rows}\"};

}  // namespace vrp
" @ONLY)
