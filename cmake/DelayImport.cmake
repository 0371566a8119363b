# glimmet_delay_import_libraries(OUT_VAR NAME...): for each system library NAME (version, winmm...), an import
# library of the cross toolchain's own whose functions are loaded on their first call (a delay import) instead of by
# the loader at start. Made from the toolchain's import library: its function names become a .def file for dlltool.
# The program sets its DLL search to System32 first thing, so these DLLs never come from the program's folder.
function(glimmet_delay_import_libraries out)
    find_program(GLIMMET_NM NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-nm i686-w64-mingw32-nm REQUIRED)
    find_program(GLIMMET_DLLTOOL NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool i686-w64-mingw32-dlltool REQUIRED)
    set(libraries "")
    foreach(name ${ARGN})
        find_library(system_${name} NAMES lib${name}.a ${name} REQUIRED NO_CACHE)
        set(def ${CMAKE_BINARY_DIR}/delay-import/${name}.def)
        set(lib ${CMAKE_BINARY_DIR}/delay-import/lib${name}_delay.a)
        add_custom_command(OUTPUT ${lib}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delay-import
            COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/make-delay-def.sh ${GLIMMET_NM} ${system_${name}} ${name}.dll ${def}
            COMMAND ${GLIMMET_DLLTOOL} -d ${def} -y ${lib} -k
            DEPENDS ${system_${name}} ${PROJECT_SOURCE_DIR}/cmake/make-delay-def.sh
            COMMENT "Delay import library for ${name}.dll" VERBATIM)
        add_custom_target(delay_import_${name} DEPENDS ${lib})
        add_library(delay_${name} STATIC IMPORTED GLOBAL)
        set_target_properties(delay_${name} PROPERTIES IMPORTED_LOCATION ${lib})
        add_dependencies(delay_${name} delay_import_${name})
        list(APPEND libraries delay_${name})
    endforeach()
    set(${out} ${libraries} PARENT_SCOPE)
endfunction()
