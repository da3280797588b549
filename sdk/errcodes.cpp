// The errno -> suite error code table. The codes are fixed by the wire protocol;
// the mapping is by errno name, so it holds whatever numbers the C library uses.
#include "errcodes.h"

#include <cerrno>

namespace {

struct ErrnoCode {
  int err;
  int code;
};

// The first block keeps the historic rule "10252 + errno" for the classic
// errors 0..ERANGE; the rest were numbered as they were added.
constexpr ErrnoCode kErrnoCodes[] = {
    {0, 10252},
    {EPERM, 10253},
    {ENOENT, 10254},
    {ESRCH, 10255},
    {EINTR, 10256},
    {EIO, 10257},
    {ENXIO, 10258},
    {E2BIG, 10259},
    {ENOEXEC, 10260},
    {EBADF, 10261},
    {ECHILD, 10262},
    {EAGAIN, 10263},
    {ENOMEM, 10264},
    {EACCES, 10265},
    {EFAULT, 10266},
    {ENOTBLK, 10267},
    {EBUSY, 10268},
    {EEXIST, 10269},
    {EXDEV, 10270},
    {ENODEV, 10271},
    {ENOTDIR, 10272},
    {EISDIR, 10273},
    {EINVAL, 10274},
    {ENFILE, 10275},
    {EMFILE, 10276},
    {ENOTTY, 10277},
    {ETXTBSY, 10278},
    {EFBIG, 10279},
    {ENOSPC, 10280},
    {ESPIPE, 10281},
    {EROFS, 10282},
    {EMLINK, 10283},
    {EPIPE, 10284},
    {EDOM, 10285},
    {ERANGE, 10286},
    {EDEADLK, 10330},
    {ENAMETOOLONG, 10315},
    {ENOLCK, 10331},
    {ENOTEMPTY, 10318},
    {ELOOP, 10314},
    {ENOMSG, 10327},
    {EIDRM, 10329},
    {ENOSTR, 10324},
    {ETIME, 10325},
    {ENOSR, 10326},
    {EREMOTE, 10323},
    {EPROTO, 10334},
    {EBADMSG, 10328},
    {EUSERS, 10320},
    {ENOTSOCK, 10290},
    {EDESTADDRREQ, 10291},
    {EMSGSIZE, 10292},
    {EPROTOTYPE, 10293},
    {ENOPROTOOPT, 10294},
    {EPROTONOSUPPORT, 10295},
    {ESOCKTNOSUPPORT, 10296},
    {EOPNOTSUPP, 10297},
    {EPFNOSUPPORT, 10298},
    {EAFNOSUPPORT, 10299},
    {EADDRINUSE, 10300},
    {EADDRNOTAVAIL, 10301},
    {ENETDOWN, 10302},
    {ENETUNREACH, 10303},
    {ENETRESET, 10304},
    {ECONNABORTED, 10305},
    {ECONNRESET, 10306},
    {ENOBUFS, 10307},
    {EISCONN, 10308},
    {ENOTCONN, 10309},
    {ESHUTDOWN, 10310},
    {ETOOMANYREFS, 10311},
    {ETIMEDOUT, 10312},
    {ECONNREFUSED, 10313},
    {EHOSTDOWN, 10316},
    {EHOSTUNREACH, 10317},
    {EALREADY, 10289},
    {EINPROGRESS, 10288},
    {ESTALE, 10322},
    {EDQUOT, 10321},
};

}  // namespace

int ErrnoErr() {
  const int err = errno;
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.err == err) return e.code;
  return KV_ERR_SYSTEM_OTHER;
}

int KvErrnoOfErr(int code) {
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.code == code) return e.err;
  return -1;
}
