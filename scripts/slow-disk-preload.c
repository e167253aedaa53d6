// An LD_PRELOAD shim that makes the disk slow for one program, to see what
// waits on it: every fsync / fdatasync / syncfs sleeps SLOWDISK_SYNC_MS
// milliseconds before it syncs, and with SLOWDISK_WRITE_BPS set every write
// to a regular file sleeps its length at that many bytes a second. With
// SLOWDISK_DIR set only descriptors whose path starts with it are slowed (a
// directory's own descriptor included); without it every one is. With
// SLOWDISK_LOOK_MS set every look at an absolute path under SLOWDISK_DIR
// (stat, lstat, statx, fstatat, access, faccessat, chdir, statvfs) sleeps
// that long first: a share that hangs, for as long as it is set. Build and
// use (see scripts/measure-stalls):
//   cc -O2 -shared -fPIC -o slow-disk.so scripts/slow-disk-preload.c -ldl
//   SLOWDISK_SYNC_MS=200 SLOWDISK_DIR=/save LD_PRELOAD=./slow-disk.so program
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static long EnvLong(const char* name) {
  const char* v = getenv(name);
  return v && *v ? atol(v) : 0;
}

static int Slowed(int fd) {
  const char* dir = getenv("SLOWDISK_DIR");
  if (!dir || !*dir) return 1;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  return strncmp(path, dir, strlen(dir)) == 0;
}

static void SleepNs(long long ns) {
  if (ns <= 0) return;
  struct timespec t = {(time_t)(ns / 1000000000LL), (long)(ns % 1000000000LL)};
  const int saved = errno;
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
  errno = saved;
}

static void SyncDelay(int fd) {
  const long ms = EnvLong("SLOWDISK_SYNC_MS");
  if (ms > 0 && Slowed(fd)) SleepNs(ms * 1000000LL);
}

static void WriteDelay(int fd, size_t bytes) {
  const long bps = EnvLong("SLOWDISK_WRITE_BPS");
  if (bps <= 0 || bytes == 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Slowed(fd)) return;
  SleepNs((long long)((double)bytes * 1e9 / (double)bps));
}

#define NEXT(type, name) ((type)dlsym(RTLD_NEXT, name))

int fsync(int fd) {
  SyncDelay(fd);
  return NEXT(int (*)(int), "fsync")(fd);
}

int fdatasync(int fd) {
  SyncDelay(fd);
  return NEXT(int (*)(int), "fdatasync")(fd);
}

int syncfs(int fd) {
  SyncDelay(fd);
  return NEXT(int (*)(int), "syncfs")(fd);
}

ssize_t write(int fd, const void* buf, size_t n) {
  WriteDelay(fd, n);
  return NEXT(ssize_t (*)(int, const void*, size_t), "write")(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  WriteDelay(fd, n);
  return NEXT(ssize_t (*)(int, const void*, size_t, off_t), "pwrite")(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
  WriteDelay(fd, n);
  return NEXT(ssize_t (*)(int, const void*, size_t, off_t), "pwrite64")(fd, buf, n, off);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  size_t n = 0;
  for (int i = 0; i < count; ++i) n += iov[i].iov_len;
  WriteDelay(fd, n);
  return NEXT(ssize_t (*)(int, const struct iovec*, int), "writev")(fd, iov, count);
}

// A look at `path` (absolute, under SLOWDISK_DIR) waits SLOWDISK_LOOK_MS.
static void LookDelay(int dirfd, const char* path) {
  const long ms = EnvLong("SLOWDISK_LOOK_MS");
  const char* dir = getenv("SLOWDISK_DIR");
  if (ms <= 0 || !dir || !*dir || !path || path[0] != '/') return;
  (void)dirfd;
  if (strncmp(path, dir, strlen(dir)) == 0) SleepNs(ms * 1000000LL);
}

int stat(const char* path, struct stat* st) {
  LookDelay(AT_FDCWD, path);
  return NEXT(int (*)(const char*, struct stat*), "stat")(path, st);
}

int lstat(const char* path, struct stat* st) {
  LookDelay(AT_FDCWD, path);
  return NEXT(int (*)(const char*, struct stat*), "lstat")(path, st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  LookDelay(dirfd, path);
  return NEXT(int (*)(int, const char*, struct stat*, int), "fstatat")(dirfd, path, st, flags);
}

int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* st) {
  LookDelay(dirfd, path);
  return NEXT(int (*)(int, const char*, int, unsigned, struct statx*), "statx")(dirfd, path, flags, mask, st);
}

int access(const char* path, int mode) {
  LookDelay(AT_FDCWD, path);
  return NEXT(int (*)(const char*, int), "access")(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags) {
  LookDelay(dirfd, path);
  return NEXT(int (*)(int, const char*, int, int), "faccessat")(dirfd, path, mode, flags);
}

int chdir(const char* path) {
  LookDelay(AT_FDCWD, path);
  return NEXT(int (*)(const char*), "chdir")(path);
}

int statvfs(const char* path, struct statvfs* st) {
  LookDelay(AT_FDCWD, path);
  return NEXT(int (*)(const char*, struct statvfs*), "statvfs")(path, st);
}
