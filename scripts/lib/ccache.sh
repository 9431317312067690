# Sourced by the build scripts. ccache keeps compiled objects between builds, also between clones
# of the project (paths are taken relative to the clone), so that a clean clone's build reuses an
# earlier one's. Adds the launcher to the caller's cmake options when ccache is installed.
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
