// libarchive turns zip times into time_t with mktime, which re-reads the time zone on every call
// (TZ unset) under a glibc-internal lock that ThreadSanitizer cannot see. Two imports on two
// threads then look like a race inside glibc.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\n"; }
