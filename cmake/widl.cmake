# widl turns our IDL files into headers, interface-id sources and type libraries.
set(VRP_WIDL_INCLUDES -I/usr/include/wine/wine/windows
    -L/usr/lib/x86_64-linux-gnu/wine/x86_64-windows)

# vrp_idl(<name> <idl> [TLB]) makes <name>.h and <name>_i.c (and <name>.tlb) in the
# current binary dir, and an object library <name>_iids with the identifiers.
function(vrp_idl name idl)
  cmake_parse_arguments(ARG "TLB" "" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(outputs ${out}/${name}.h ${out}/${name}_i.c)
  set(tlb_args "")
  if(ARG_TLB)
    list(APPEND outputs ${out}/${name}.tlb)
    set(tlb_args -t -T ${out}/${name}.tlb)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${VRP_WIDL} -m64 --win64 ${VRP_WIDL_INCLUDES} -I${CMAKE_CURRENT_SOURCE_DIR}
            -I${CMAKE_BINARY_DIR}/platform/hostapi -I${CMAKE_BINARY_DIR}/platform/camapi
            -h -H ${out}/${name}.h -u -U ${out}/${name}_i.c ${tlb_args}
            ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${idl} ${ARG_DEPENDS}
    COMMENT "widl ${idl}"
    VERBATIM)
  add_custom_target(${name}_idl DEPENDS ${outputs})
  add_library(${name}_iids STATIC ${out}/${name}_i.c)
  add_dependencies(${name}_iids ${name}_idl)
  target_include_directories(${name}_iids PUBLIC ${out})
endfunction()
