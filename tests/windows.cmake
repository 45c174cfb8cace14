# Registered with every-build.cmake: the black-box cases against each
# hoje.exe of the table of builds (a row whose package is a zip), cross-
# built with mingw-w64 and run under wine: by this harness, and, for the
# x86-64 one, by the harness built as a Windows program, started by wine
# too, which starts hoje.exe as Windows processes start one another.
# Included from every-build.cmake beside it.

# Debian keeps wine's loaders and server off the PATH: in /usr/lib/wine up
# to wine 8, in the architecture's library folder since wine 10.
set(wine_dirs /usr/lib/wine /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/wine)
find_program(HOJE_WINESERVER NAMES wineserver HINTS ${wine_dirs} NO_CACHE)
find_program(HOJE_ENV NAMES env NO_CACHE)
find_program(HOJE_ZIP NAMES zip NO_CACHE)
find_program(HOJE_ZIPINFO zipinfo NO_CACHE)
if(NOT HOJE_ZIPINFO)
  message(WARNING "zipinfo not found (Debian: unzip): windows.package does not check the dates and extra fields of the .zip")
endif()

# A prefix of its own in the build folder, with wine's debug chatter off
# but for the loader's errors (a start that fails says why), no Mono or
# Gecko installers and no menu entries; a home of its own there too, where
# wine links the prefix's shell folders and writes what it writes for the
# desktop, which would otherwise outlive the run in the user's; its
# server's folder in the tests' temporary folder, for every wine process
# of the run.
set(wine_vars
  "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix"
  "HOME=${CMAKE_CURRENT_BINARY_DIR}/winehome"
  "WINEDEBUG=-all,err+virtual"
  "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
set(wine_env "TMPDIR=${test_tmp}" ${wine_vars})
# Debian's wine 10 (Debian 13 and unstable) has a server that aborts
# whenever TMPDIR is set: with such a wine, wine runs without it, and its
# server's folder is in /tmp.
if(HOJE_WINESERVER AND HOJE_ENV)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/wine-probe)
  file(REMOVE_RECURSE ${probe})
  file(MAKE_DIRECTORY ${probe}/prefix ${probe}/tmp)
  execute_process(COMMAND ${HOJE_ENV} TMPDIR=${probe}/tmp WINEPREFIX=${probe}/prefix ${HOJE_WINESERVER} -k
    WORKING_DIRECTORY / OUTPUT_QUIET ERROR_VARIABLE said)
  file(REMOVE_RECURSE ${probe})
  if(said MATCHES "free\\(\\): invalid pointer")
    message(WARNING "${HOJE_WINESERVER} aborts where TMPDIR is set (free(): invalid pointer): wine runs without it")
    set(wine_env -u TMPDIR ${wine_vars})
  endif()
endif()

# What every hoje.exe imports: the program's calls from msvcrt.dll (on
# Windows, _doserrno too), and what mingw-w64's start-up code imports (its
# command line, its threads' and exceptions' set-up, its exit); and, for
# each processor, what its start-up code imports beside. Nothing else.
set(windows_kernel32 DeleteCriticalSection EnterCriticalSection GetLastError GetStartupInfoA
  InitializeCriticalSection LeaveCriticalSection SetUnhandledExceptionFilter Sleep TlsGetValue
  VirtualProtect VirtualQuery)
set(windows_msvcrt ${hoje_takes} _errno __doserrno __getmainargs __initenv __set_app_type
  __setusermatherr _amsg_exit _cexit _initterm _onexit atexit abort calloc exit free fwrite malloc memcpy
  signal strlen strncmp vfprintf)
list(REMOVE_ITEM windows_msvcrt __errno_location stdout stderr)
set(windows_x86_64_kernel32 __C_specific_handler)
set(windows_x86_64_msvcrt __iob_func _acmdln _commode _fmode)
# (Where the unwinding library's DLL is, the 32-bit start-up registers its
# frames with it. Newer mingw-w64, Debian unstable's, reads the streams and
# the environment through accessors too.)
set(windows_i686_kernel32 FreeLibrary GetModuleHandleA GetProcAddress LoadLibraryA)
set(windows_i686_msvcrt _iob __p__acmdln __p__commode __p__fmode __p__iob __p___initenv)
# A console program (subsystem 3), loaded at a random address (0x40), that
# keeps data from running (0x100): PE32+ for x86-64, with an address of
# high entropy (0x20), PE32 for x86; each claims, as the oldest Windows it
# runs on, the oldest its manifest names, Vista (6.0).
set(windows_version "MajorOSystemVersion[ \t]+6[^0-9],MinorOSystemVersion[ \t]+0[^0-9],MajorSubsystemVersion[ \t]+6[^0-9],MinorSubsystemVersion[ \t]+0[^0-9]")
set(windows_x86_64_format "file format pei-x86-64,Magic[ \t]+020b,Subsystem[ \t]+00000003,DllCharacteristics[ \t]+00000160,${windows_version}")
set(windows_i686_format "file format pei-i386,Magic[ \t]+010b,Subsystem[ \t]+00000003,DllCharacteristics[ \t]+00000140,${windows_version}")
set(windows_x86_64_manifest amd64)
set(windows_i686_manifest x86)

# wine_loader(NAME): sets wine_NAME to the loader that runs the row NAME's
# hoje.exe (its emulator, in wine's folders, or HOJE_WINE_LOADER_NAME
# where that is set), and, where it cannot run here, wine_NAME_missing to
# what a package would bring, or wine_NAME_refused to why this machine
# runs it not, whatever is installed. A loader is wine's own program, not
# a script of the same name (on the PATH, Debian's `wine`, a Recommends of
# wine64, falls back to wine64 where wine32 is not installed, and wine64
# runs no 32-bit program). The kernel runs wine's 32-bit loader where it
# runs 32-bit x86 programs at all: Linux can be built or booted
# (ia32_emulation=0) without, and then its exec fails (ENOEXEC, where the
# shell then reads the loader as a script).
# Where the row's own loader is not there, a wine of the new WoW64 kind
# (Debian unstable's wine64) has one loader, a 64-bit `wine` in the
# architecture's wine folder, which runs 32-bit Windows programs too, in
# a 64-bit process, where 32-bit Windows DLLs (i386-windows) are beside
# it: that one runs the row's hoje.exe, on any kernel.
set(HOJE_WINE_LOADER_windows-i686 "" CACHE FILEPATH
  "wine's 32-bit loader, in place of the one found (a file that exec refuses shows a kernel that runs no 32-bit program)")
function(wine_loader name)
  set(emulator ${HOJE_BUILD_${name}_EMULATOR})
  set(wanted "${emulator} (Debian: ${HOJE_BUILD_${name}_DEBIAN_RUN})")
  set(missing "")
  set(refused "")
  set(wow64_dir /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/wine)
  set(wow64 "")
  if(EXISTS ${wow64_dir}/wine)
    file(READ ${wow64_dir}/wine head LIMIT 5 HEX)
    if(head STREQUAL "7f454c4602" AND (NOT HOJE_BUILD_${name}_ARCH STREQUAL "i686"
        OR EXISTS ${wow64_dir}/i386-windows/kernel32.dll))
      set(wow64 ${wow64_dir}/wine)
    endif()
  endif()
  if(HOJE_WINE_LOADER_${name})
    set(loader "${HOJE_WINE_LOADER_${name}}")
  else()
    find_program(loader NAMES ${emulator} PATHS ${wine_dirs} NO_DEFAULT_PATH NO_CACHE)
    if(NOT loader)
      set(loader "${wow64}")
    endif()
  endif()
  set(head "")
  if(loader AND EXISTS "${loader}")
    file(READ "${loader}" head LIMIT 5 HEX)
  endif()
  # (A 64-bit loader runs the 32-bit row's program where it is WoW64's.)
  if(head STREQUAL "7f454c4602" AND HOJE_BUILD_${name}_ARCH STREQUAL "i686" AND NOT loader STREQUAL wow64)
    set(loader "")
  endif()
  if(NOT loader OR head MATCHES "^2321")
    set(missing "${wanted}")
  else()
    execute_process(COMMAND "${loader}" --version WORKING_DIRECTORY / TIMEOUT 60
      OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    string(STRIP "${said}" said)
    string(REGEX REPLACE "\n.*" "" said "${said}")
    if(NOT said MATCHES "^wine-")
      if(head STREQUAL "7f454c4601" AND NOT said MATCHES "error while loading shared libraries")
        set(refused "this kernel runs no 32-bit x86 program, wine's 32-bit loader among them (${loader} --version: '${said}', ${status})")
      else()
        set(missing "${wanted}: ${loader} --version says '${said}' (${status})")
      endif()
    endif()
  endif()
  set(wine_${name} "${loader}" PARENT_SCOPE)
  set(wine_${name}_missing "${missing}" PARENT_SCOPE)
  set(wine_${name}_refused "${refused}" PARENT_SCOPE)
endfunction()

# add_windows_build(NAME): builds the preset NAME in a folder NAME, and
# adds its checks and cases, named NAME.*; without its tools, one skipped
# test, NAME, names its Debian packages. Sets NAME_exe to its hoje.exe.
# What runs hoje.exe under wine (its cases, its calls, its README's
# commands) is skipped, as NAME.wine, where its loader cannot run here; the
# rest is built and checked all the same.
function(add_windows_build name)
  set(arch ${HOJE_BUILD_${name}_ARCH})
  set(triple ${arch}-w64-mingw32)
  find_program(cxx NAMES ${HOJE_BUILD_${name}_COMPILER} NO_CACHE)
  find_program(objdump NAMES ${triple}-objdump NO_CACHE)
  find_program(nm NAMES ${triple}-nm NO_CACHE)
  find_program(windres NAMES ${triple}-windres NO_CACHE)
  set(missing "")
  if(NOT cxx OR NOT objdump OR NOT windres OR NOT nm)
    list(APPEND missing "${triple}-g++ (Debian: ${HOJE_BUILD_${name}_DEBIAN})")
  endif()
  if(NOT HOJE_ENV)
    list(APPEND missing "env")
  endif()
  if(missing)
    skip_part(WINDOWS ${name} "${name} cases" "not found: ${missing}")
    return()
  endif()
  set(wine ${wine_${name}})
  set(runs TRUE)
  if(wine_${name}_refused)
    lift_requirement(WINDOWS ${name}.wine "${name} cases under wine" "${wine_${name}_refused}")
    set(runs FALSE)
  elseif(wine_${name}_missing OR NOT HOJE_WINE OR NOT HOJE_WINESERVER)
    # (The 64-bit loader is named once: as this row's, or as the server's.)
    set(missing ${wine_${name}_missing})
    if(NOT HOJE_WINE AND NOT name STREQUAL "windows")
      list(APPEND missing "${HOJE_BUILD_windows_EMULATOR} (Debian: ${HOJE_BUILD_windows_DEBIAN_RUN})")
    endif()
    if(NOT HOJE_WINESERVER)
      list(APPEND missing "wineserver (Debian: ${HOJE_BUILD_windows_DEBIAN_RUN})")
    endif()
    skip_part(WINDOWS ${name}.wine "${name} cases under wine" "not found: ${missing}")
    set(runs FALSE)
  endif()

  add_sub_build(${name} ${name} hoje.exe all hoje_floor)
  set(exe "${${name}_program}")
  set(${name}_exe "${exe}" PARENT_SCOPE)
  set(${name}_runs ${runs} PARENT_SCOPE)

  # Built again in another folder, hoje.exe comes out the same.
  hoje_check(NAME ${name}.reproducible
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-rebuilt
            -DFILE=${exe} -DPRESET=${name} -P ${checks}/check-reproducible.cmake)

  # What the .zip holds, and the version information and manifest of its
  # hoje.exe, which it leaves unpacked for the imports check.
  hoje_package_file(package zip ${PROJECT_VERSION} ${arch})
  set(shipped "${exe}")
  set(zip "")
  if(NOT HOJE_ZIP)
    skip_part(WINDOWS ${name}.package ".zip check" "not found: zip (Debian: zip)")
  else()
    hoje_check(NAME ${name}.package SETS ${name}_zip
      COMMAND ${CMAKE_COMMAND} -DBUILD=${${name}_dir} -DCONFIG=Release
              -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-packages -DPACKAGE=${package} -DVERSION=${PROJECT_VERSION}
              -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
              -DMANIFEST_ARCH=${windows_${arch}_manifest}
              -DOBJDUMP=${objdump} -DWINDRES=${windres} -DZIPINFO=${HOJE_ZIPINFO}
              -P ${checks}/check-zip.cmake)
    string(REGEX REPLACE "\\.zip$" "" shipped "${package}")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${name}-packages/${shipped}")
    set(shipped "${folder}/hoje.exe")
    set(zip ${name}_zip)
    # What README.txt tells a user to type into cmd.exe does what it says.
    if(runs)
      set(launcher ${HOJE_ENV} ${wine_env} ${HOJE_WINE})
      list(JOIN launcher "|" launcher)
      hoje_check(NAME ${name}.readme AFTER ${zip} wine
        COMMAND ${CMAKE_COMMAND} -DDIR=${folder} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}-readme
                "-DTEXT=${HOJE_EXPECTED_TEXT}" "-DWINE=${launcher}" -P ${checks}/check-readme-commands.cmake)
    endif()
  endif()

  # The hoje.exe that ships, in the .zip (the build's, where no zip can
  # be made). (Its time stamp is the package's check.)
  set(allow ${windows_kernel32} ${windows_${arch}_kernel32})
  list(TRANSFORM allow PREPEND kernel32.dll:)
  set(crt ${windows_msvcrt} ${windows_${arch}_msvcrt})
  list(TRANSFORM crt PREPEND msvcrt.dll:)
  list(APPEND allow ${crt})
  list(JOIN allow "," allow)
  hoje_check(NAME ${name}.imports AFTER ${zip}
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${objdump} -DFILE=${shipped}
            -DEXPECT=KERNEL32.dll,msvcrt.dll -DALLOW=${allow} -DTAKES=msvcrt.dll:printf
            "-DREQUIRE=${windows_${arch}_format}" -P ${checks}/check-imports.cmake)

  # What the program calls once main has begun, as wine's relay trace
  # shows it: main's own calls from msvcrt (its streams through __iob_func
  # on x86-64, its error through _errno), and the start-up code's exit once
  # main has returned; nothing else, from main or any other function of
  # the program's: none of the names that the start-up code alone may
  # take, nothing of KERNEL32.
  if(NOT runs)
    return()
  endif()
  # (Its streams through __iob_func, or, where a newer mingw-w64 builds
  # for 32-bit Windows, Debian unstable's, through __p__iob, from the
  # program's own code beside main.)
  set(main_takes ${hoje_takes} _errno __doserrno __iob_func __p__iob)
  list(REMOVE_ITEM main_takes __errno_location stdout stderr)
  list(JOIN main_takes "," main_takes)
  set(launcher ${HOJE_ENV} ${wine_env} WINEDEBUG=-all,err+virtual,+relay ${wine})
  list(JOIN launcher "|" launcher)
  hoje_check(NAME ${name}.calls AFTER wine
    COMMAND ${CMAKE_COMMAND} -DFILE=${exe} -DNM=${nm} -DOBJDUMP=${objdump} -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-calls
            "-DTEXT=${HOJE_EXPECTED_TEXT}" -DALLOW=${main_takes} -DSEEN=setvbuf,fflush,fclose -DEXIT=exit
            "-DWINE=${launcher}" -P ${checks}/check-windows-calls.cmake)

  # Each case runs hoje.exe in a folder of its own, in the tests'
  # temporary folder; wine cannot start a program in a folder whose
  # Windows path (on its drive Z:) is longer than MAX_PATH allows, 258
  # characters.
  set(longest "Z:${test_tmp}/hoje-test-18446744073709551615")
  string(LENGTH "${longest}" length)
  if(length GREATER 258)
    math(EXPR over "${length} - 258")
    skip_part(WINDOWS ${name}.cases "${name} cases" "the folders they run in would have paths ${length} characters long, and wine starts no program in one longer than 258 (MAX_PATH): build in a folder whose path is ${over} characters shorter")
    return()
  endif()
  # Its row (add_cases, CMakeLists.txt): run under wine, whose call trace
  # counts its writes.
  set(row "")
  row(row platform windows)
  row(row launcher ${HOJE_ENV} ${wine_env} ${wine})
  row(row can write-count relay)
  row(row cannot fail-write "wine gives msvcrt a Unix error as one of its own, and the Windows program's reasons are msvcrt's: the Linux builds' cases show this one")
  row(row cannot fail-close "wine closes a file in its server, where strace cannot make the close fail")
  row(row cannot call-list "wine's own calls (its files, its threads) cannot be told from the program's: hoje.exe's import table bounds what it can ask, and the Linux builds' cases show what this one would")
  row(row cannot clock "the wine server that the cases share keeps the real clock, and a program whose clock libfaketime moves waits on it, for deadlines in another year")
  row(row cannot empty-environment "wine needs variables of its own to start: the Windows harness runs this case with an empty environment")
  row(row cannot sigpipe "Windows has no SIGPIPE: a broken pipe is a write error there")
  row(row cannot by-name "the program runs under a launcher, which starts it by its path: the native and Windows harnesses start it by name")
  add_cases(${name} PROGRAM ${exe} ROW "${row}" FIXTURE wine)
endfunction()

# The prefix's server runs from the first Windows case to the last. Started
# again, it replaces the one before; if the run is cut short before it is
# stopped, it exits by itself 20 seconds after the last case. A start that
# fails leaves no wine process running.
# The prefix is set up for the 32-bit system too, where the 32-bit row's
# loader runs here.
# Each Windows row's loader, and the 64-bit row's in any case: the
# server's, and cmd.exe's, which the 32-bit program's README commands run
# too.
set(loaders windows)
foreach(name IN LISTS HOJE_BUILDS)
  if(HOJE_BUILD_${name}_PACKAGE STREQUAL "zip")
    list(APPEND loaders ${name})
  endif()
endforeach()
list(REMOVE_DUPLICATES loaders)
foreach(name IN LISTS loaders)
  wine_loader(${name})
endforeach()
set(HOJE_WINE "")
if(NOT wine_windows_missing AND NOT wine_windows_refused)
  set(HOJE_WINE "${wine_windows}")
endif()
if(HOJE_WINE AND HOJE_WINESERVER AND HOJE_ENV)
  set(server ${HOJE_ENV} ${wine_env} ${CMAKE_COMMAND} -DWINE=${HOJE_WINE} -DWINESERVER=${HOJE_WINESERVER}
    -DPERSIST=20)
  foreach(name IN LISTS HOJE_BUILDS)
    if(HOJE_BUILD_${name}_PACKAGE STREQUAL "zip" AND HOJE_BUILD_${name}_ARCH STREQUAL "i686"
        AND NOT wine_${name}_missing AND NOT wine_${name}_refused)
      list(APPEND server -DWINE32=${wine_${name}})
    endif()
  endforeach()
  hoje_check(NAME windows.wine-start SETS wine TIMEOUT 300 LEAVE_SESSIONS
    COMMAND ${server} -DACTION=start -P ${checks}/wine-server.cmake)
  hoje_check(NAME windows.wine-stop CLEANS wine
    COMMAND ${server} -DACTION=stop -P ${checks}/wine-server.cmake)
endif()

foreach(name IN LISTS HOJE_BUILDS)
  if(HOJE_BUILD_${name}_PACKAGE STREQUAL "zip")
    add_windows_build(${name})
  endif()
endforeach()
if(NOT windows_runs)
  return()
endif()
# The harness runs every hoje.exe built here: a row's cases are named
# as the row, with win32 for windows (win32.*, win32-i686.*).
set(win32_programs "")
set(win32_prefixes "")
foreach(name IN LISTS HOJE_BUILDS)
  if(${name}_runs)
    string(REPLACE "windows" "win32" prefix ${name})
    list(APPEND win32_programs "${${name}_exe}")
    list(APPEND win32_prefixes ${prefix})
  endif()
endforeach()
list(JOIN win32_programs "|" win32_programs)
list(JOIN win32_prefixes "|" win32_prefixes)

# The harness as a Windows program: GoogleTest and the cases cross-built
# with the posix-threads variant of the compiler (GoogleTest needs its
# threads), run through CMake's emulator for cross-built tests, in the same
# prefix, against the same hoje.exe files. Its build tree's cases join
# this tree's.
#
# CreateProcess takes a program's path of at most MAX_PATH (260)
# characters, the null that ends it included, and the C runtime opens no
# longer one; wine shows this tree's files on its drive Z:. The longest is
# that of the file in which CMake 4 has the harness list its cases.
set(longest "Z:${CMAKE_CURRENT_BINARY_DIR}/win32/tests/cmake_test_discovery_0123456789.json")
string(LENGTH "${longest}" length)
if(length GREATER 259)
  math(EXPR over "${length} - 259")
  skip_part(WINDOWS win32 "Windows harness cases" "the paths of its files would be up to ${length} characters long, and Windows opens or starts none longer than 259 (MAX_PATH): build in a folder whose path is ${over} characters shorter")
  return()
endif()

find_program(HOJE_MINGW_CXX_POSIX NAMES x86_64-w64-mingw32-g++-posix NO_CACHE)
find_program(HOJE_MINGW_CC_POSIX NAMES x86_64-w64-mingw32-gcc-posix NO_CACHE)
set(missing "")
if(NOT HOJE_MINGW_CXX_POSIX OR NOT HOJE_MINGW_CC_POSIX)
  list(APPEND missing "x86_64-w64-mingw32-g++-posix (Debian: g++-mingw-w64-x86-64-posix)")
endif()
if(NOT EXISTS ${HOJE_GTEST_SOURCE}/CMakeLists.txt)
  list(APPEND missing "GoogleTest's sources, ${HOJE_GTEST_SOURCE} (Debian: libgtest-dev; or set HOJE_GTEST_SOURCE)")
endif()
if(missing)
  skip_part(WINDOWS win32 "Windows harness cases" "not found: ${missing}")
  return()
endif()
set(wine_run ${HOJE_ENV} ${wine_env} sh ${checks}/wine-run.sh ${CMAKE_COMMAND} ${HOJE_WINESERVER} ${HOJE_WINE})
list(JOIN wine_run "|" emulator)
add_sub_build(windows win32 tests/hoje_tests.exe hoje_tests leaves_child
  CMAKE_ARGS
    "-DCMAKE_CXX_COMPILER=${HOJE_MINGW_CXX_POSIX}"
    "-DCMAKE_C_COMPILER=${HOJE_MINGW_CC_POSIX}"
    -DBUILD_TESTING=ON
    -DHOJE_REQUIRE_TESTS=ON
    "-DHOJE_GTEST_SOURCE=${HOJE_GTEST_SOURCE}"
    "-DCMAKE_CROSSCOMPILING_EMULATOR=${emulator}"
    "-DHOJE_TEST_PROGRAM=${win32_programs}"
    "-DHOJE_TEST_PREFIX=${win32_prefixes}"
    -DHOJE_TEST_FIXTURE=wine)
# The Windows harness ends what a program leaves behind (in a job
# object), and keeps its time limit.
# (A multi-configuration generator puts them in a folder of their
# configuration.)
set(win32_tests "${win32_dir}/tests/${release_dir}")
hoje_check(NAME win32.stray-child WORKING_DIRECTORY / AFTER wine
  COMMAND sh ${checks}/check-stray-child.sh ${win32_tests}leaves_child.exe
          Z:${win32_dir}/tests/rows/win32.txt ${wine_run} ${win32_tests}hoje_tests.exe)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/win32-tests.cmake
  "include(\"${win32_dir}/tests/CTestTestfile.cmake\" OPTIONAL)\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/win32-tests.cmake)
