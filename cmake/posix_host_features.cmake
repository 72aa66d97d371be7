# SPDX-License-Identifier: GPL-2.0-or-later
# The calls that the POSIX host uses where the system has them, beyond POSIX itself. Each is
# found by a check and handed to host_posix.cc alone as a VANTRIM_HAVE_... definition; without
# it the host takes its portable way. VANTRIM_LINUX_FEATURES=OFF leaves every one of them out,
# so that a Linux build runs the paths that other POSIX systems take.
include(CheckCXXSymbolExists)
include(CheckStructHasMember)
include(CheckIncludeFileCXX)

option(VANTRIM_LINUX_FEATURES "Use the system calls beyond POSIX where the system has them" ON)

# Sets the definitions on `host_source` (the POSIX host's source file) in the calling directory.
function(vantrim_posix_host_features host_source)
  if(NOT VANTRIM_LINUX_FEATURES)
    message(STATUS "POSIX host: portable calls only")
    return()
  endif()
  set(CMAKE_REQUIRED_DEFINITIONS -D_GNU_SOURCE)
  set(CMAKE_REQUIRED_QUIET ON)
  # Reads that leave the access time alone.
  check_cxx_symbol_exists(O_NOATIME "fcntl.h" VANTRIM_HAVE_O_NOATIME)
  # A rename that never replaces, in one step: Linux, then macOS.
  check_cxx_symbol_exists(RENAME_NOREPLACE "stdio.h" VANTRIM_HAVE_RENAME_NOREPLACE)
  if(VANTRIM_HAVE_RENAME_NOREPLACE)
    check_cxx_symbol_exists(renameat2 "stdio.h" VANTRIM_HAVE_RENAMEAT2)
  endif()
  check_cxx_symbol_exists(RENAME_EXCL "stdio.h" VANTRIM_HAVE_RENAME_EXCL)
  if(VANTRIM_HAVE_RENAME_EXCL)
    check_cxx_symbol_exists(renamex_np "stdio.h" VANTRIM_HAVE_RENAMEX_NP)
  endif()
  # Modification times to the nanosecond: POSIX.1-2008, then macOS.
  check_struct_has_member("struct stat" st_mtim "sys/stat.h" VANTRIM_HAVE_ST_MTIM LANGUAGE CXX)
  check_struct_has_member("struct stat" st_mtimespec "sys/stat.h" VANTRIM_HAVE_ST_MTIMESPEC
                          LANGUAGE CXX)
  # The type of an entry from the directory itself, without a status per entry.
  check_struct_has_member("struct dirent" d_type "dirent.h" VANTRIM_HAVE_DIRENT_D_TYPE
                          LANGUAGE CXX)
  # The immutable and append-only marks of an entry: statx without opening it, else the flags
  # of an open file.
  check_cxx_symbol_exists(STATX_ATTR_IMMUTABLE "sys/stat.h" VANTRIM_HAVE_STATX)
  check_include_file_cxx("linux/fs.h" VANTRIM_HAVE_LINUX_FS_H)
  if(VANTRIM_HAVE_LINUX_FS_H)
    check_cxx_symbol_exists(FS_IOC_GETFLAGS "sys/ioctl.h;linux/fs.h" VANTRIM_HAVE_FS_IOC_GETFLAGS)
  endif()
  # Whether the process may act as any owner (CAP_FOWNER), rather than whether it is root.
  check_include_file_cxx("linux/capability.h" VANTRIM_HAVE_LINUX_CAPABILITY_H)
  if(VANTRIM_HAVE_LINUX_CAPABILITY_H)
    check_cxx_symbol_exists(SYS_capget "sys/syscall.h" VANTRIM_HAVE_CAPGET)
  endif()

  # Setting the real, effective and saved user in one call, and reading them back.
  check_cxx_symbol_exists(setresuid "unistd.h" VANTRIM_HAVE_SETRESUID)

  set(definitions "")
  foreach(feature O_NOATIME RENAMEAT2 RENAMEX_NP ST_MTIM ST_MTIMESPEC DIRENT_D_TYPE STATX
                  FS_IOC_GETFLAGS CAPGET SETRESUID)
    if(VANTRIM_HAVE_${feature})
      list(APPEND definitions VANTRIM_HAVE_${feature}=1)
    endif()
  endforeach()
  set_property(SOURCE ${host_source} APPEND PROPERTY COMPILE_DEFINITIONS ${definitions})
endfunction()
