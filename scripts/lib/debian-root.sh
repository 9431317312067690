# Sourced by scripts/package-test and scripts/fresh-test: a minimal Debian root (debootstrap
# --variant=minbase) from this machine's own apt sources, the file systems programs inside need,
# commands run in it, and its removal. The caller sets `sudo` (an array, empty when root).

# This machine's apt source files, in both formats.
debian_source_files() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] && echo "$f"
  done
  return 0
}

# The first URI in this machine's apt sources that serves SUITE (either format), or nothing.
debian_mirror_of() {
  local suite=$1 files
  mapfile -t files < <(debian_source_files)
  [[ ${#files[@]} -gt 0 ]] || return 0
  awk -v suite="$suite" '
    function flush() {
      if (!found && types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") &&
          enabled != "no" && uris != "") {
        split(uris, u, " "); print u[1]; found = 1
      }
      types = uris = suites = enabled = ""
    }
    FNR == 1 { flush() }
    found || /^[[:space:]]*#/ { next }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[[:space:]]*$/) { flush(); next }
      if (match($0, /^[A-Za-z-]+:/)) {
        key = tolower(substr($0, 1, RLENGTH - 1)); value = substr($0, RLENGTH + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (key == "types") types = value; else if (key == "uris") uris = value
        else if (key == "suites") suites = value; else if (key == "enabled") enabled = tolower(value)
      }
      next
    }
    /^[[:space:]]*deb[[:space:]]/ {
      line = $0; sub(/\[[^]]*\]/, "", line); $0 = line
      if ($3 == suite) { print $2; found = 1 }
    }
    END { flush() }' "${files[@]}"
}

# The Debian mirror for SUITE: one of this machine's sources that serves it; else the one that
# serves this machine's own release (a Debian mirror carries every release); else Debian's own.
# KIND is empty for the archive and "-security" for the security archive.
debian_mirror() {
  local suite=$1 kind=${2:-} mirror own_codename
  own_codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mirror=$(debian_mirror_of "$suite$kind")
  [[ -z "$mirror" && -n "$own_codename" ]] && mirror=$(debian_mirror_of "$own_codename$kind")
  if [[ -z "$mirror" ]]; then
    [[ -z "$kind" ]] && mirror=http://deb.debian.org/debian || mirror=http://deb.debian.org/debian-security
  fi
  echo "$mirror"
}

# debootstrap --variant=minbase SUITE into ROOT; the log goes to LOG.
debian_bootstrap() {
  local suite=$1 root=$2 log=$3 arch=${4:-} mirror
  mirror=$(debian_mirror "$suite")
  echo "debootstrap --variant=minbase ${arch:+--arch=$arch }$suite from $mirror"
  "${sudo[@]}" debootstrap --variant=minbase ${arch:+--arch="$arch"} "$suite" "$root" "$mirror" \
    > "$log" 2>&1 ||
    { tail -n 30 "$log"; echo "debootstrap failed" >&2; return 1; }
}

# apt in ROOT uses SUITE, its updates and its security archive from the mirrors debian_mirror names.
debian_sources_for() {
  local suite=$1 root=$2
  "${sudo[@]}" rm -f "$root/etc/apt/sources.list"
  local mirror
  mirror=$(debian_mirror "$suite")
  printf '%s\n' "deb $mirror $suite main" "deb $mirror $suite-updates main" \
    "deb $(debian_mirror "$suite" -security) $suite-security main" |
    "${sudo[@]}" tee "$root/etc/apt/sources.list.d/debian.list" > /dev/null
}

# The file systems the programs and tests inside use. /dev is a fresh tmpfs with the usual nodes
# and a private devpts (newinstance), so that nothing in the root reaches the host's devices.
# Each mount is recorded, so that debian_unmount undoes exactly these, in reverse.
debian_mounted=()
debian_mount_one() { "${sudo[@]}" mount "$@" && debian_mounted+=("${*: -1}"); }
debian_mount() {
  local root=$1
  debian_mount_one -t proc proc "$root/proc"
  debian_mount_one -t sysfs -o ro sysfs "$root/sys"
  debian_mount_one -t tmpfs -o mode=755,size=16m,nosuid tmpfs "$root/dev"
  local node
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $node
    "${sudo[@]}" mknod -m 666 "$root/dev/$1" c "$2" "$3"
  done
  "${sudo[@]}" mkdir "$root/dev/pts" "$root/dev/shm"
  debian_mount_one -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
  "${sudo[@]}" ln -s pts/ptmx "$root/dev/ptmx"
  debian_mount_one -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  "${sudo[@]}" ln -s /proc/self/fd "$root/dev/fd"
  "${sudo[@]}" ln -s /proc/self/fd/0 "$root/dev/stdin"
  "${sudo[@]}" ln -s /proc/self/fd/1 "$root/dev/stdout"
  "${sudo[@]}" ln -s /proc/self/fd/2 "$root/dev/stderr"
}

# Processes whose root folder is ROOT: whatever ran inside and is still there.
debian_processes_in() {
  local root=$1 dir pid
  root=$(readlink -f "$root")
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [[ "$("${sudo[@]}" readlink "$dir/root" 2>/dev/null)" == "$root" ]] && echo "$pid"
  done
  return 0
}

# Ends what still runs in ROOT (by process id), unmounts in reverse order, and removes WORK.
# rm --one-file-system: should an unmount have failed, nothing of the host is removed through it.
debian_remove() {
  local root=$1 work=$2 pids i
  mapfile -t pids < <(debian_processes_in "$root")
  if [[ ${#pids[@]} -gt 0 ]]; then
    "${sudo[@]}" kill -KILL "${pids[@]}" 2>/dev/null || true
    sleep 1
  fi
  for ((i = ${#debian_mounted[@]} - 1; i >= 0; i--)); do
    "${sudo[@]}" umount "${debian_mounted[i]}" || "${sudo[@]}" umount -l "${debian_mounted[i]}" || true
  done
  debian_mounted=()
  "${sudo[@]}" rm -rf --one-file-system "$work"
}
