/* Fault injection for the tests, loaded into lump with LD_PRELOAD (Linux, glibc).
 *
 * It sees the calls a program makes on its own files: opens of relative paths, read, write, fsync
 * and close on the descriptors those opens returned, and renames of relative paths. Absolute paths
 * (the loader's, libc's, /proc) are left alone, so that a run's sequence of calls is the
 * program's own and the same on every machine. One of the calls can be made to fail:
 *
 *   WENLO_FAIL_CALL   open, read, write, fsync, close, rename, flock, or any (the default): the
 *                     kind of call counted; any counts all of them but flock in one sequence
 *                     (flock is counted, and logged, only when named)
 *   WENLO_FAIL_AT     k: the k-th call counted fails; without it, nothing fails
 *   WENLO_FAIL_ERRNO  EIO (the default), ENOSPC, EWOULDBLOCK or ENOLCK
 *   WENLO_FAIL_UNLINK 1: besides, every unlink of a relative path fails with EIO (uncounted), so
 *                     that a temporary cannot be removed after the failure above
 *   WENLO_FAIL_LOG    a file that gets one line per call seen, "<kind> <file>", with " failed"
 *                     after the one made to fail; written as the calls happen, so that it is
 *                     complete even when the program dies
 *
 * A failed open, read, write, fsync or rename does nothing; a failed close still closes the
 * descriptor, as Linux's close does when it reports an error. The program is taken to be
 * single-threaded. A setting that cannot be understood ends the program with status 125, so that
 * a typing error cannot make a sweep pass without a single fault.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

enum Kind { KindOpen, KindRead, KindWrite, KindFsync, KindClose, KindRename, KindFlock, KindAny };
static const char* const kind_names[] = {"open",  "read",   "write", "fsync",
                                         "close", "rename", "flock", "any"};

enum { TrackedDescriptors = 1024, NameLength = 64 };

static struct {
  int ready;
  enum Kind counted;
  long fail_at; /* 0: count only */
  long seen;
  int error;
  int fail_unlink;
  int log; /* -1 without a log */
  /* The file name of each descriptor seen, empty for the others. */
  char names[TrackedDescriptors][NameLength];
} shim;

static struct {
  int (*open)(const char*, int, ...);
  int (*open64)(const char*, int, ...);
  int (*openat)(int, const char*, int, ...);
  int (*openat64)(int, const char*, int, ...);
  ssize_t (*read)(int, void*, size_t);
  ssize_t (*write)(int, const void*, size_t);
  int (*fsync)(int);
  int (*close)(int);
  int (*rename)(const char*, const char*);
  int (*renameat)(int, const char*, int, const char*);
  int (*unlink)(const char*);
  int (*unlinkat)(int, const char*, int);
  int (*flock)(int, int);
} real;

static void give_up(const char* what) {
  const char prefix[] = "fail_call: ";
  if (real.write != NULL) {
    real.write(2, prefix, sizeof prefix - 1);
    real.write(2, what, strlen(what));
    real.write(2, "\n", 1);
  }
  _exit(125);
}

/* Through memcpy, since ISO C has no conversion from dlsym's object pointer to a function
 * pointer. */
static void resolve(void* slot, const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == NULL) give_up(name);
  memcpy(slot, &symbol, sizeof symbol);
}

static void set_up(void) {
  if (shim.ready) return;
  shim.ready = 1;
  shim.log = -1;
  resolve(&real.write, "write");
  resolve(&real.open, "open");
  resolve(&real.open64, "open64");
  resolve(&real.openat, "openat");
  resolve(&real.openat64, "openat64");
  resolve(&real.read, "read");
  resolve(&real.fsync, "fsync");
  resolve(&real.close, "close");
  resolve(&real.rename, "rename");
  resolve(&real.renameat, "renameat");
  resolve(&real.unlink, "unlink");
  resolve(&real.unlinkat, "unlinkat");
  resolve(&real.flock, "flock");

  const char* call = getenv("WENLO_FAIL_CALL");
  shim.counted = KindAny;
  if (call != NULL) {
    int kind = KindOpen;
    while (kind <= KindAny && strcmp(call, kind_names[kind]) != 0) ++kind;
    if (kind > KindAny)
      give_up("WENLO_FAIL_CALL is none of open read write fsync close rename flock any");
    shim.counted = (enum Kind)kind;
  }
  const char* at = getenv("WENLO_FAIL_AT");
  if (at != NULL) {
    char* end = NULL;
    shim.fail_at = strtol(at, &end, 10);
    if (end == at || *end != '\0' || shim.fail_at < 1) give_up("WENLO_FAIL_AT is not a count");
  }
  const char* error = getenv("WENLO_FAIL_ERRNO");
  shim.error = EIO;
  if (error != NULL && strcmp(error, "ENOSPC") == 0) {
    shim.error = ENOSPC;
  } else if (error != NULL && strcmp(error, "EWOULDBLOCK") == 0) {
    shim.error = EWOULDBLOCK;
  } else if (error != NULL && strcmp(error, "ENOLCK") == 0) {
    shim.error = ENOLCK;
  } else if (error != NULL && strcmp(error, "EIO") != 0) {
    give_up("WENLO_FAIL_ERRNO is none of EIO ENOSPC EWOULDBLOCK ENOLCK");
  }
  const char* unlinks = getenv("WENLO_FAIL_UNLINK");
  shim.fail_unlink = unlinks != NULL && strcmp(unlinks, "1") == 0;
  const char* log = getenv("WENLO_FAIL_LOG");
  if (log != NULL) {
    shim.log = real.open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (shim.log < 0) give_up("cannot create WENLO_FAIL_LOG");
  }
}

__attribute__((constructor)) static void start(void) {
  set_up();
}

static void log_call(enum Kind kind, const char* name, int failed) {
  if (shim.log < 0) return;
  const int saved = errno;
  char line[2 * NameLength];
  const int length =
      snprintf(line, sizeof line, "%s %s%s\n", kind_names[kind], name, failed ? " failed" : "");
  if (length > 0) {
    const size_t size = (size_t)length < sizeof line ? (size_t)length : sizeof line - 1;
    if (real.write(shim.log, line, size) < 0) give_up("cannot write WENLO_FAIL_LOG");
  }
  errno = saved;
}

/* Counts a call seen and tells whether it is the one to fail; if so, errno is set for it. */
static int fails(enum Kind kind, const char* name) {
  int failing = 0;
  if (shim.counted == KindAny || shim.counted == kind) failing = ++shim.seen == shim.fail_at;
  log_call(kind, name, failing);
  if (failing) errno = shim.error;
  return failing;
}

static int own_path(int directory, const char* path) {
  return directory == AT_FDCWD && path != NULL && path[0] != '/';
}

static const char* name_of(int descriptor) {
  if (descriptor < 0 || descriptor >= TrackedDescriptors) return NULL;
  return shim.names[descriptor][0] != '\0' ? shim.names[descriptor] : NULL;
}

/* path is NULL for a descriptor not seen: a descriptor that libc closed without close (fclose)
 * may come back for another file. */
static int track(int descriptor, const char* path) {
  if (descriptor >= 0 && descriptor < TrackedDescriptors) {
    snprintf(shim.names[descriptor], NameLength, "%s", path != NULL ? path : "");
  }
  return descriptor;
}

static int needs_mode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/* The variadic mode argument of the opens, present only when the flags call for one. */
#define TAKE_MODE(mode, flags)          \
  mode_t mode = 0;                      \
  if (needs_mode(flags)) {              \
    va_list arguments;                  \
    va_start(arguments, flags);         \
    (mode) = va_arg(arguments, mode_t); \
    va_end(arguments);                  \
  }

int open(const char* path, int flags, ...) {
  set_up();
  TAKE_MODE(mode, flags)
  if (!own_path(AT_FDCWD, path)) return track(real.open(path, flags, mode), NULL);
  if (fails(KindOpen, path)) return -1;
  return track(real.open(path, flags, mode), path);
}

int open64(const char* path, int flags, ...) {
  set_up();
  TAKE_MODE(mode, flags)
  if (!own_path(AT_FDCWD, path)) return track(real.open64(path, flags, mode), NULL);
  if (fails(KindOpen, path)) return -1;
  return track(real.open64(path, flags, mode), path);
}

int openat(int directory, const char* path, int flags, ...) {
  set_up();
  TAKE_MODE(mode, flags)
  if (!own_path(directory, path)) return track(real.openat(directory, path, flags, mode), NULL);
  if (fails(KindOpen, path)) return -1;
  return track(real.openat(directory, path, flags, mode), path);
}

int openat64(int directory, const char* path, int flags, ...) {
  set_up();
  TAKE_MODE(mode, flags)
  if (!own_path(directory, path)) return track(real.openat64(directory, path, flags, mode), NULL);
  if (fails(KindOpen, path)) return -1;
  return track(real.openat64(directory, path, flags, mode), path);
}

ssize_t read(int descriptor, void* data, size_t size) {
  set_up();
  const char* name = name_of(descriptor);
  if (name != NULL && fails(KindRead, name)) return -1;
  return real.read(descriptor, data, size);
}

ssize_t write(int descriptor, const void* data, size_t size) {
  set_up();
  const char* name = name_of(descriptor);
  if (name != NULL && fails(KindWrite, name)) return -1;
  return real.write(descriptor, data, size);
}

int flock(int descriptor, int operation) {
  set_up();
  const char* name = name_of(descriptor);
  if (name != NULL && shim.counted == KindFlock && fails(KindFlock, name)) return -1;
  return real.flock(descriptor, operation);
}

int fsync(int descriptor) {
  set_up();
  const char* name = name_of(descriptor);
  if (name != NULL && fails(KindFsync, name)) return -1;
  return real.fsync(descriptor);
}

int close(int descriptor) {
  set_up();
  const char* name = name_of(descriptor);
  if (name == NULL) return real.close(descriptor);
  const int failing = fails(KindClose, name);
  shim.names[descriptor][0] = '\0';
  const int status = real.close(descriptor);
  if (!failing) return status;
  errno = shim.error;
  return -1;
}

int rename(const char* from, const char* to) {
  set_up();
  if (own_path(AT_FDCWD, from) && fails(KindRename, from)) return -1;
  return real.rename(from, to);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  set_up();
  if (own_path(from_directory, from) && fails(KindRename, from)) return -1;
  return real.renameat(from_directory, from, to_directory, to);
}

int unlink(const char* path) {
  set_up();
  if (shim.fail_unlink && own_path(AT_FDCWD, path)) {
    errno = EIO;
    return -1;
  }
  return real.unlink(path);
}

int unlinkat(int directory, const char* path, int flags) {
  set_up();
  if (shim.fail_unlink && own_path(directory, path)) {
    errno = EIO;
    return -1;
  }
  return real.unlinkat(directory, path, flags);
}
