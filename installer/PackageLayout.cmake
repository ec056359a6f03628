# The package's language files, written from the language list (lang/languages.cmake):
#
#   Languages.wxs   a WiX fragment: lang\<language>\ below the install folder, one component per
#                   language (its VRPRes.dll, its tutorial when it has one, the help file with
#                   English), and the component group "Languages" the product's feature takes
#   Shipped.txt     every file the package takes from the build's bin/, one a line, relative
#                   to it: what build-msi stages and signs and what the installer test expects
#
# installer/CMakeLists.txt includes this file and calls vrp_write_package_layout(); it also runs
# as a script, for a test that tries a longer list:
#   cmake -DVRP_LANGUAGES=a;b -DVRP_TUTORIAL_LANGUAGES=a -DVRP_PACKAGE_WXS=FILE -DVRP_PACKAGE_SHIPPED=FILE
#         -P PackageLayout.cmake

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)  # the build's policies, for a run on its own
endif()

# Component GUIDs that released packages carry. They never change: Windows Installer keeps track
# of an installed component by its GUID, across upgrades and at removal.
set(vrp_released_language_component_english 35810F91-5C6D-467D-8D25-9232B5A3D532)
set(vrp_released_language_component_german F56D9A6C-3BEC-4A24-8C31-4D509F84E1B0)
# A language added later gets a name-based GUID (RFC 4122, SHA-1) in this namespace, the same in
# every build. The namespace never changes either.
set(vrp_language_component_namespace 3635021A-4E05-47D5-9749-EC64966919E0)

# The English component also carries the help file, which is English for every language.
set(vrp_help_language english)

# The identifier stem of a language in the package's tables: english -> English
# (EnglishFolder, EnglishLanguage, English.VRPRes.dll).
function(vrp_package_language_id language out)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" id "${language}")
  string(SUBSTRING "${id}" 0 1 first)
  string(SUBSTRING "${id}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

function(vrp_package_language_guid language out)
  if(DEFINED vrp_released_language_component_${language})
    set(${out} ${vrp_released_language_component_${language}} PARENT_SCOPE)
  else()
    string(UUID guid NAMESPACE ${vrp_language_component_namespace} NAME "lang/${language}" TYPE SHA1 UPPER)
    set(${out} ${guid} PARENT_SCOPE)
  endif()
endfunction()

# vrp_write_package_layout(WXS <file> SHIPPED <file> LANGUAGES <folder>... [TUTORIAL_LANGUAGES <folder>...])
function(vrp_write_package_layout)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "WXS;SHIPPED" "LANGUAGES;TUTORIAL_LANGUAGES")
  set(shipped "VerranoPublisherAddin.dll\n")
  set(directories "")
  set(references "")
  set(ids "")
  foreach(language IN LISTS ARG_LANGUAGES)
    vrp_package_language_id(${language} id)
    if(id IN_LIST ids)
      message(FATAL_ERROR "PackageLayout: two languages share the package identifier ${id}")
    endif()
    list(APPEND ids ${id})
    vrp_package_language_guid(${language} guid)
    set(files "lang/${language}/VRPRes.dll")
    set(file_ids "${id}.VRPRes.dll")
    if(language IN_LIST ARG_TUTORIAL_LANGUAGES)
      list(APPEND files "lang/${language}/Verrano_Publisher_Tutorial.pdf")
      list(APPEND file_ids "${id}.Tutorial.pdf")
    endif()
    if(language STREQUAL vrp_help_language)
      list(APPEND files "lang/${language}/VRPublisher.chm")
      list(APPEND file_ids "${id}.VRPublisher.chm")
    endif()
    string(APPEND directories
      "      <Directory Id=\"${id}Folder\" Name=\"${language}\">\n"
      "        <Component Id=\"${id}Language\" Guid=\"${guid}\" Win64=\"yes\">\n")
    set(key_path " KeyPath=\"yes\"")  # the language library
    foreach(file file_id IN ZIP_LISTS files file_ids)
      get_filename_component(name ${file} NAME)
      string(APPEND directories
        "          <File Id=\"${file_id}\" Name=\"${name}\" Source=\"${file}\"${key_path}/>\n")
      string(APPEND shipped "${file}\n")
      set(key_path "")
    endforeach()
    string(APPEND directories "        </Component>\n      </Directory>\n")
    string(APPEND references "      <ComponentRef Id=\"${id}Language\"/>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${ARG_WXS} CONTENT
"<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Written by installer/PackageLayout.cmake from the language list (lang/languages.cmake). -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Fragment>
    <DirectoryRef Id=\"LangFolder\">
${directories}    </DirectoryRef>
    <ComponentGroup Id=\"Languages\">
${references}    </ComponentGroup>
  </Fragment>
</Wix>
" @ONLY)
  file(CONFIGURE OUTPUT ${ARG_SHIPPED} CONTENT "${shipped}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vrp_write_package_layout(WXS ${VRP_PACKAGE_WXS} SHIPPED ${VRP_PACKAGE_SHIPPED}
                           LANGUAGES ${VRP_LANGUAGES} TUTORIAL_LANGUAGES ${VRP_TUTORIAL_LANGUAGES})
endif()
