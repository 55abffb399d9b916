# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts in this folder: installs what the build needs and builds one preset.
# shellcheck shell=bash
# The package lists are read by the scripts that source this file.
# shellcheck disable=SC2034

NETFINDRA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the builds (GCC and clang), the checks, the tests and the isolated network need.
NETFINDRA_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    rapidjson-dev libgtest-dev googletest
    iproute2 util-linux fonts-dejavu-core
    xvfb xauth dbus-x11 dbus-daemon
    desktop-file-utils appstream groff-base
    clang clang-tidy-14 shellcheck
)

# What the Ansible collection's test and bench add: Ansible on the controller and sshd on the
# site hosts, all in namespaces of their own (scripts/sitesnet). The ssh service Debian starts
# with openssh-server is stopped and disabled again, so the host itself gains no SSH server.
NETFINDRA_SITES_PACKAGES=(ansible-core openssh-server openssh-client)

# Installs the site packages, leaving the host without an ssh service of its own if it had none.
netfindra_install_sites() {
    local had_server=1
    dpkg-query -W -f='${Status}' openssh-server 2>/dev/null | grep -q 'install ok installed' ||
        had_server=0
    netfindra_install "${NETFINDRA_SITES_PACKAGES[@]}"
    if [ "$had_server" -eq 0 ] && command -v systemctl >/dev/null 2>&1; then
        systemctl disable --now ssh.service ssh.socket >/dev/null 2>&1 || true
    fi
}

# What scripts/ansible-checks needs: Galaxy's checkers and the tools their tests run, all from
# Debian, and unshare for the network namespace that keeps them from downloading anything.
NETFINDRA_ANSIBLE_CHECK_PACKAGES=(
    ansible-core ansible-lint yamllint pylint pycodestyle
    python3-voluptuous python3-yaml python3-jinja2 python3-packaging python3-venv util-linux
)

# What scripts/windows needs: the MinGW-w64 cross compiler, the host's Qt tools (which serve the
# Windows Qt's build), NSIS and zip; and Wine for its tests, with the fonts the offscreen
# platform draws with.
NETFINDRA_WINDOWS_PACKAGES=(
    cmake ninja-build dpkg-dev xz-utils debian-archive-keyring perl
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools rapidjson-dev googletest
    nsis zip
)
NETFINDRA_WINE_PACKAGES=(wine wine64 util-linux iproute2 fonts-dejavu-core xvfb)

# What scripts/package needs: the program's build without the tests, CPack's helpers for a
# .deb (dpkg-shlibdeps, file) and lintian to check it.
NETFINDRA_PACKAGE_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev rapidjson-dev
    qt6-tools-dev qt6-l10n-tools
    dpkg-dev file lintian
)

# What scripts/fuzz needs: clang with its libFuzzer and sanitizer runtimes, and Qt Core and
# Network for the file readers.
NETFINDRA_FUZZ_PACKAGES=(
    cmake ninja-build rapidjson-dev clang-14 libclang-rt-14-dev qt6-base-dev
)

# Installs whatever of the given packages is missing; quick when all are present.
netfindra_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures (once, and again when the presets change) and builds the given CMake preset: all
# of it, or only the targets named after it.
netfindra_build() {
    local preset=$1
    shift
    local targets=()
    [ "$#" -eq 0 ] || targets=(--target "$@")
    cd "$NETFINDRA_ROOT" || return
    if [ ! -f "build/$preset/build.ninja" ] ||
        [ CMakePresets.json -nt "build/$preset/CMakeCache.txt" ]; then
        cmake --preset "$preset" >/dev/null
    fi
    cmake --build --preset "$preset" "${targets[@]}"
}
