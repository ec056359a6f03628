# The documents that ship beside the language libraries: the tutorial PDF of each language with
# a tutorial of its own (VRP_TUTORIAL_LANGUAGES, lang/languages.cmake) and the English help file,
# built from the sources in lang/<language>/.
#
#   lang/<language>/Verrano_Publisher_Tutorial.pdf   groff -ms [-m<groff language>], from <language>/tutorial.ms
#   lang/english/VRPublisher.chm                     chmcmd, from english/help/VRPublisher.hhp
#
# The tutorials show pictures drawn at build time: the three command icons from the toolbar's SVG
# artwork (resources/artwork) and the publish page with the captions of the tutorial's own
# language library (lang/make-page-picture), each turned into a PDF that groff embeds. The page's
# CAM labels are the ones the add-in's label functions make for the demo scenario's CAM answers
# (PageLabels.exe, run under Wine).
#
# This file is included by lang/CMakeLists.txt and also runs as a script (cmake -P) for each
# build step, so that a step fails on any diagnostic of its tool and never leaves a half-written
# document behind for the next build to take as up to date.

if(CMAKE_SCRIPT_MODE_FILE)
  if(VRP_DOC_STEP STREQUAL "pdf")
    # groff reports encoding and macro trouble as warnings and still exits 0: treat them as
    # errors, the PDF would show the damage.
    separate_arguments(options UNIX_COMMAND "${VRP_GROFF_OPTIONS}")
    # The pictures are found by name in the folder groff runs in.
    execute_process(
      COMMAND ${VRP_GROFF} ${options} ${VRP_SOURCE}
      WORKING_DIRECTORY ${VRP_PICTURE_DIR}
      OUTPUT_FILE ${VRP_OUTPUT}.part
      ERROR_VARIABLE diagnostics
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT diagnostics STREQUAL "")
      file(REMOVE ${VRP_OUTPUT}.part)
      message(FATAL_ERROR "groff failed on ${VRP_SOURCE} (${result}):\n${diagnostics}")
    endif()
    file(READ ${VRP_OUTPUT}.part magic LIMIT 5 HEX)
    if(NOT magic STREQUAL "255044462d")  # "%PDF-"
      file(REMOVE ${VRP_OUTPUT}.part)
      message(FATAL_ERROR "groff did not write a PDF for ${VRP_SOURCE}")
    endif()
    file(RENAME ${VRP_OUTPUT}.part ${VRP_OUTPUT})
  elseif(VRP_DOC_STEP STREQUAL "picture")
    # rsvg-convert writes PDF 1.5 with cross-reference streams, which gropdf cannot embed;
    # Ghostscript rewrites it as plain PDF 1.4.
    execute_process(
      COMMAND ${VRP_RSVG} -f pdf -o ${VRP_OUTPUT}.svg.pdf ${VRP_SOURCE}
      RESULT_VARIABLE result ERROR_VARIABLE diagnostics)
    if(result EQUAL 0)
      execute_process(
        COMMAND ${VRP_GS} -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dCompatibilityLevel=1.4
                -sOutputFile=${VRP_OUTPUT}.part ${VRP_OUTPUT}.svg.pdf
        RESULT_VARIABLE result ERROR_VARIABLE diagnostics)
    endif()
    file(REMOVE ${VRP_OUTPUT}.svg.pdf)
    if(NOT result EQUAL 0 OR NOT diagnostics STREQUAL "")
      file(REMOVE ${VRP_OUTPUT}.part)
      message(FATAL_ERROR "could not turn ${VRP_SOURCE} into a PDF picture (${result}):\n${diagnostics}")
    endif()
    file(RENAME ${VRP_OUTPUT}.part ${VRP_OUTPUT})
  elseif(VRP_DOC_STEP STREQUAL "chm")
    # chmcmd writes next to its project file, so it works on a copy in the build tree. A link
    # to a page that is not there is only a warning to chmcmd; here it stops the build.
    file(REMOVE_RECURSE ${VRP_WORK_DIR})
    file(COPY ${VRP_SOURCE_DIR}/ DESTINATION ${VRP_WORK_DIR})
    execute_process(
      COMMAND ${VRP_CHMCMD} ${VRP_PROJECT}
      WORKING_DIRECTORY ${VRP_WORK_DIR}
      OUTPUT_VARIABLE output
      ERROR_VARIABLE output
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR output MATCHES "Warning|Error|exception")
      message(FATAL_ERROR "chmcmd failed on ${VRP_PROJECT} (${result}):\n${output}")
    endif()
    file(READ ${VRP_WORK_DIR}/${VRP_CHM_NAME} magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "49545346")  # "ITSF"
      message(FATAL_ERROR "chmcmd did not write a compiled help file for ${VRP_PROJECT}")
    endif()
    file(COPY_FILE ${VRP_WORK_DIR}/${VRP_CHM_NAME} ${VRP_OUTPUT}.part)
    file(RENAME ${VRP_OUTPUT}.part ${VRP_OUTPUT})
  else()
    message(FATAL_ERROR "docs.cmake: unknown step '${VRP_DOC_STEP}'")
  endif()
  return()
endif()

# gropdf comes with the full groff package only, not with groff-base.
find_program(VRP_GROFF groff)
find_program(VRP_GROPDF gropdf)
if(NOT VRP_GROFF OR NOT VRP_GROPDF)
  message(FATAL_ERROR "groff with its PDF output (gropdf) is needed for the tutorials: "
                      "install the Debian package groff (scripts/bootstrap does)")
endif()
# The pictures: rsvg-convert (librsvg2-bin), Ghostscript, and poppler's pdfinfo, which groff's
# picture macro asks for a picture's size.
find_program(VRP_RSVG rsvg-convert)
find_program(VRP_GS gs)
find_program(VRP_PDFINFO pdfinfo)
if(NOT VRP_RSVG OR NOT VRP_GS OR NOT VRP_PDFINFO OR NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "the tutorials' pictures need rsvg-convert, gs, pdfinfo and python3: "
                      "install librsvg2-bin, ghostscript, poppler-utils and python3 (scripts/bootstrap does)")
endif()
find_program(VRP_CHMCMD NAMES chmcmd chmcmd-3.2.2)
if(NOT VRP_CHMCMD)
  message(FATAL_ERROR "chmcmd is needed for the help file: "
                      "install the Debian package fp-utils-3.2.2 (scripts/bootstrap does)")
endif()

set(vrp_documents "")

# The page's CAM labels for the demo's CAM, made by the add-in's own code. A build tool, not
# shipped; it sits in bin/ because the CAM stand-in reads its type library from there.
add_executable(PageLabels ${CMAKE_CURRENT_SOURCE_DIR}/PageLabelsMain.cpp)
target_link_libraries(PageLabels PRIVATE vrp_publish vrp_hostsim)
target_link_options(PageLabels PRIVATE -municode)
set(VRP_DEMO_SCENARIO ${CMAKE_SOURCE_DIR}/sim/host/scenarios/demo.ini)
set(VRP_PAGE_LABELS ${CMAKE_CURRENT_BINARY_DIR}/pictures/page-labels.json)
add_custom_command(
  OUTPUT ${VRP_PAGE_LABELS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/pictures
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:PageLabels> ${VRP_DEMO_SCENARIO} ${VRP_PAGE_LABELS}
  DEPENDS PageLabels ${VRP_DEMO_SCENARIO}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Tutorial: the page's CAM labels for the demo"
  VERBATIM)

# One picture: an SVG drawing turned into a PDF that groff can embed.
function(vrp_tutorial_picture svg pdf)
  add_custom_command(
    OUTPUT ${pdf}
    COMMAND ${CMAKE_COMMAND} -DVRP_DOC_STEP=picture -DVRP_RSVG=${VRP_RSVG} -DVRP_GS=${VRP_GS}
            -DVRP_SOURCE=${svg} -DVRP_OUTPUT=${pdf} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${svg} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    VERBATIM)
endfunction()

# -t: the tables go through tbl; -Kutf-8: the sources are UTF-8 (groff's own guess gets short
# German texts wrong); -U: the picture macro runs pdfinfo; A4 pages whatever the build
# machine's paper setting is. A language's groff macro package (its hyphenation) comes first.
foreach(language IN LISTS VRP_TUTORIAL_LANGUAGES)
  set(options "-t -U -Kutf-8 -ms -Tpdf -P-pa4")
  if(VRP_GROFF_LANGUAGE_${language})
    set(options "-t -U -Kutf-8 -m${VRP_GROFF_LANGUAGE_${language}} -ms -Tpdf -P-pa4")
  endif()
  set(pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures/${language})
  file(MAKE_DIRECTORY ${pictures})
  set(picture_files "")
  foreach(icon publish tutorial about)
    vrp_tutorial_picture(${CMAKE_SOURCE_DIR}/resources/artwork/${icon}.svg ${pictures}/icon-${icon}.pdf)
    list(APPEND picture_files ${pictures}/icon-${icon}.pdf)
  endforeach()
  file(GLOB strings CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${language}/*.rc)
  add_custom_command(
    OUTPUT ${pictures}/publish-page.svg
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/make-page-picture
            --table ${CMAKE_SOURCE_DIR}/resources/PageTable.h
            --strings ${strings} --artwork ${CMAKE_SOURCE_DIR}/resources/artwork
            --labels ${VRP_PAGE_LABELS} --out ${pictures}/publish-page.svg
    DEPENDS ${strings} ${CMAKE_CURRENT_SOURCE_DIR}/make-page-picture ${CMAKE_SOURCE_DIR}/resources/PageTable.h
            ${VRP_PAGE_LABELS}
            ${CMAKE_SOURCE_DIR}/resources/artwork/page_add.svg
            ${CMAKE_SOURCE_DIR}/resources/artwork/page_edit.svg
            ${CMAKE_SOURCE_DIR}/resources/artwork/page_remove.svg
    COMMENT "Tutorial (${language}): the publish page as a picture"
    VERBATIM)
  vrp_tutorial_picture(${pictures}/publish-page.svg ${pictures}/publish-page.pdf)
  list(APPEND picture_files ${pictures}/publish-page.pdf)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${language}/tutorial.ms)
  set(output ${VRP_BIN_DIR}/lang/${language}/Verrano_Publisher_Tutorial.pdf)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VRP_BIN_DIR}/lang/${language}
    COMMAND ${CMAKE_COMMAND} -DVRP_DOC_STEP=pdf -DVRP_GROFF=${VRP_GROFF} "-DVRP_GROFF_OPTIONS=${options}"
            -DVRP_SOURCE=${source} -DVRP_OUTPUT=${output} -DVRP_PICTURE_DIR=${pictures}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${source} ${picture_files} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Tutorial (${language}): Verrano_Publisher_Tutorial.pdf"
    VERBATIM)
  list(APPEND vrp_documents ${output})
endforeach()

set(vrp_help_dir ${CMAKE_CURRENT_SOURCE_DIR}/english/help)
file(GLOB vrp_help_sources CONFIGURE_DEPENDS ${vrp_help_dir}/*)
set(vrp_help_output ${VRP_BIN_DIR}/lang/english/VRPublisher.chm)
add_custom_command(
  OUTPUT ${vrp_help_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VRP_BIN_DIR}/lang/english
  COMMAND ${CMAKE_COMMAND} -DVRP_DOC_STEP=chm -DVRP_CHMCMD=${VRP_CHMCMD} -DVRP_SOURCE_DIR=${vrp_help_dir}
          -DVRP_WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/help-english -DVRP_PROJECT=VRPublisher.hhp
          -DVRP_CHM_NAME=VRPublisher.chm -DVRP_OUTPUT=${vrp_help_output} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${vrp_help_sources} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Help file: VRPublisher.chm"
  VERBATIM)
list(APPEND vrp_documents ${vrp_help_output})

add_custom_target(vrp_documents ALL DEPENDS ${vrp_documents})
