# Sourced by scripts/cross and scripts/package-test: lets the kernel hand a program of another
# architecture (arm64, armhf) to qemu's user-mode emulation through binfmt_misc, so that the tests'
# child processes, and a debootstrapped root of that architecture, run as if native. The caller
# sets `sudo` (an array, empty when root).

declare -A binfmt_qemu_name=([arm64]=aarch64 [armhf]=arm)

# The qemu name of Debian architecture ARCH (aarch64 for arm64), or nothing for one qemu lacks here.
binfmt_qemu_of() { echo "${binfmt_qemu_name[$1]:-}"; }

# Registers qemu-user-static's handler for ARCH when it is not yet, and checks that it carries
# the F flag: the kernel then opens the emulator at registration, so that it also runs programs
# in a chroot, where the emulator's own path does not exist.
binfmt_enable() {
  local arch=$1 name entry
  name=$(binfmt_qemu_of "$arch")
  [[ -n "$name" ]] || { echo "binfmt: no emulator known for $arch" >&2; return 1; }
  entry=/proc/sys/fs/binfmt_misc/qemu-$name
  if [[ ! -e /proc/sys/fs/binfmt_misc/register ]]; then
    "${sudo[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  fi
  grep -qsx enabled "$entry" || "${sudo[@]}" update-binfmts --enable "qemu-$name"
  grep -qsx enabled "$entry" || { echo "binfmt: $entry is not enabled" >&2; return 1; }
  grep -q '^flags:.*F' "$entry" ||
    { echo "binfmt: $entry lacks the F flag (qemu-user-static's handlers have it)" >&2; return 1; }
}
