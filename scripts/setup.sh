#!/usr/bin/env bash
# Installs what building, running and testing qUENTAro needs on Debian, and lets this machine run Wine's 32-bit side.
# Safe to run again: it changes only what is missing, and needs root only then.
set -euo pipefail

# git: the test command's style check lists the tracked sources. libclang-rt-14-dev: the sanitizer and fuzzer
# runtimes, which clang only recommends. python3-pytest and python3-pefile: the Windows tree's tests. pandoc reads the
# HTML and RTF the end-to-end suite checks; python3-xlib lets it offer several X targets at once, as a Linux program
# copies. python3-html5lib judges the HTML reader on real pages: the HTML manuals of debian-reference-* and
# debian-faq-* in Japanese, Chinese, German, French, Korean and Russian (tests/real_documents).
packages=(cmake ninja-build clang libclang-rt-14-dev clang-format libgtest-dev libbenchmark-dev git python3
          python3-pytest python3-pefile python3-xlib pandoc xxd file time
          g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
          wine wine32:i386 wine64 fonts-wine xvfb xdotool xclip x11-utils imagemagick matchbox-window-manager locales
          python3-html5lib debian-reference-ja debian-reference-zh-cn debian-reference-de debian-reference-fr
          debian-faq-ko debian-faq-ru)
loader=/lib/ld-linux.so.2  # the i386 loader; wine32:i386 brings it
binfmt=/proc/sys/fs/binfmt_misc

is_root() { [ "$(id -u)" = 0 ]; }

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}

install_packages() {
    echo "setup: installing $*"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

runs_32_bit() { "$loader" --version >/dev/null 2>&1; }

mapfile -t missing < <(missing_packages "${packages[@]}")
# Wine's code page 932 comes from the Japanese locale.
locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && locale_missing= || locale_missing=yes

if ! is_root && { ((${#missing[@]})) || [ -n "$locale_missing" ]; }; then
    echo "setup: this needs root, once: run 'sudo $0' to install what is missing:" >&2
    ((${#missing[@]})) && echo "  packages: ${missing[*]}" >&2
    [ -n "$locale_missing" ] && echo "  the ja_JP.UTF-8 locale" >&2
    exit 1
fi

((${#missing[@]})) && install_packages "${missing[@]}"

if [ -n "$locale_missing" ]; then
    sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi

# Only now, with the i386 loader installed, does its failure to start say something about the kernel.
runs_32_bit && exit 0
if [ ! -e "$loader" ]; then
    echo "setup: $loader is missing although wine32:i386 is installed" >&2
    exit 1
fi
# Some kernels run 64-bit user code only. There Wine's 32-bit side runs through qemu's user-mode emulation,
# registered for i386 ELF files: a setting of the whole machine, so made only where nothing else works.
echo "setup: this kernel does not run 32-bit programs ($loader does not start)."
if ! is_root; then
    echo "setup: running them through qemu needs root, once: run 'sudo $0'" >&2
    exit 1
fi
mapfile -t missing < <(missing_packages qemu-user-static)
((${#missing[@]})) && install_packages "${missing[@]}"
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
    echo "setup: registering qemu-i386-static for every 32-bit x86 program of this machine (binfmt_misc)"
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:FC' \
        > "$binfmt/register"
fi
runs_32_bit || { echo "setup: this machine cannot run 32-bit programs, not even through qemu" >&2; exit 1; }
echo "setup: 32-bit programs now run emulated, many times slower"
