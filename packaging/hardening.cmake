# The hardening flags of a Debian package build, from dpkg-buildflags, for the targets that link
# `target` (an INTERFACE library). Optimisation, debug information and the source path map stay
# the build type's: this tree is built as a CMake project, not as a Debian source package.
function(trimelan_add_hardening target)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    set(compile_flags)
    set(link_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
        if(kind STREQUAL "LDFLAGS")
            list(APPEND link_flags ${flags})
        else()
            list(APPEND compile_flags ${flags})
        endif()
    endforeach()
    # Control-flow protection is in Debian's flags from dpkg 1.22 on; Debian 12's lacks it.
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fcf-protection trimelan_has_cf_protection)
    if(trimelan_has_cf_protection AND NOT "-fcf-protection" IN_LIST compile_flags)
        list(APPEND compile_flags -fcf-protection)
    endif()
    message(STATUS "Hardening: ${compile_flags} ${link_flags}")
    target_compile_options(${target} INTERFACE ${compile_flags})
    target_link_options(${target} INTERFACE ${link_flags})
endfunction()
