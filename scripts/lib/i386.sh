# Sourced by the scripts: whether this machine runs 32-bit programs, and what Wine needs for them.

# Under qemu-user, 32-bit Wine needs the whole 4 GiB guest address space reserved up front, or it
# cannot map the shared user data page and no 32-bit Windows program starts. lib/wine.sh's wine_up
# exports it as QEMU_RESERVED_VA.
I386_QEMU_RESERVED_VA=0xffff0000

# True when Wine's 32-bit loader starts (natively or through a binfmt_misc registration).
i386_programs_run() {
  [ -x /usr/lib/wine/wine ] &&
    QEMU_RESERVED_VA=$I386_QEMU_RESERVED_VA timeout 300 /usr/lib/wine/wine --version >/dev/null 2>&1
}
