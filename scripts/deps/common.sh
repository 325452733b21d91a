# Shared by the build_*.sh steps (sourced, not run): fetches Debian source
# packages through a private apt configuration under <root>/.deps/apt, so the
# machine's own package sources are never changed, and nothing but source
# packages is ever downloaded from the other releases.
#
# Expects $root (the repository root) to be set.

deps="$root/.deps"
prefix="$deps/prefix"
stamps="$deps/stamps"
apt_dir="$deps/apt"
# Build jobs: CMAKE_BUILD_PARALLEL_LEVEL when it is a positive number, else 8.
jobs=8
if [[ "${CMAKE_BUILD_PARALLEL_LEVEL:-}" =~ ^[1-9][0-9]*$ ]]; then
  jobs="$CMAKE_BUILD_PARALLEL_LEVEL"
elif [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
  echo "setup: CMAKE_BUILD_PARALLEL_LEVEL='$CMAKE_BUILD_PARALLEL_LEVEL' is not a number of jobs; using $jobs" >&2
fi

# The Debian mirror the machine's own apt configuration names (not the
# security archive); deb.debian.org when none is found.
deps_mirror() {
  local uri=""
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' |
    grep -v -- '-security' | grep -E '/debian/?$' | head -n1 || true)
  if [ -z "$uri" ]; then
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -E 's/\[[^]]*\]//' | awk '$1 == "deb" { print $2 }' |
      grep -v -- '-security' | grep -E '/debian/?$' | head -n1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

deps_fail() {
  echo "setup: dependency build failed; the end of $1:" >&2
  tail -n 40 "$1" >&2
  exit 1
}

deps_apt() {
  # The registry serves a fixed snapshot, so the development release's
  # Release file reads as expired; signatures are still checked.
  apt-get -q \
    -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::State::Lists="$apt_dir/lists" \
    -o Dir::Cache="$apt_dir/cache" \
    -o Acquire::Check-Valid-Until=false \
    -o APT::Sandbox::User="$(id -un)" \
    "$@"
}

deps_apt_ready=""
deps_apt_setup() {
  [ -n "$deps_apt_ready" ] && return 0
  local mirror keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mirror="$(deps_mirror)"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src"
  cat >"$apt_dir/sources.list.new" <<LIST
deb-src [signed-by=$keyring] $mirror trixie main
deb-src [signed-by=$keyring] $mirror sid main
LIST
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
  deps_apt update -qq >/dev/null
  deps_apt_ready=1
}

# deps_fetch_source <package> <release> <directory>: downloads the source
# package of that release and unpacks it, Debian's patches applied.
deps_fetch_source() {
  local package="$1" release="$2" dir="$3"
  deps_apt_setup
  rm -rf "$dir" "$apt_dir/src/$package"
  mkdir -p "$apt_dir/src/$package"
  (cd "$apt_dir/src/$package" && deps_apt source --download-only -qq "$package/$release" >/dev/null)
  local dsc
  dsc=$(cd "$apt_dir/src/$package" && ls ./*.dsc)
  # apt has already checked every file against the signed index.
  (cd "$apt_dir/src/$package" && dpkg-source --no-check -x "$dsc" unpacked >/dev/null)
  mkdir -p "$(dirname "$dir")"
  mv "$apt_dir/src/$package/unpacked" "$dir"
  basename "$dsc" .dsc | sed -e "s/^${package}_//" >"$dir/.debian-version"
}
