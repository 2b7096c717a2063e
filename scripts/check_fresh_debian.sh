#!/usr/bin/env bash
# Contributors' check that the test command works on a fresh Debian 12: makes a minimal bookworm root in a build
# folder, clones this checkout's current commit into it, runs scripts/test.sh there and reports the result and time.
# Usage (as root): scripts/check_fresh_debian.sh [folder]   (default build/fresh-debian; --keep keeps the root)
# QUENTARO_DEBIAN_MIRROR picks the mirror debootstrap downloads from.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)

keep=
folder=
for argument in "$@"; do
    case $argument in
        --keep) keep=yes ;;
        --inside) ;;
        -*) echo "check_fresh_debian: unknown option $argument" >&2; exit 2 ;;
        *) folder=$argument ;;
    esac
done
folder=$(realpath -m "${folder:-$source_dir/build/fresh-debian}")
root=$folder/root
empty_binfmt=$folder/binfmt_misc  # bound over the root's binfmt_misc: what set-up registers there stays here
log=$folder/test.log

if [ "$(id -u)" != 0 ]; then
    echo "check_fresh_debian: needs root (debootstrap, chroot and mounts): run it with sudo" >&2
    exit 1
fi
for tool in debootstrap unshare setpriv git; do
    command -v "$tool" >/dev/null || { echo "check_fresh_debian: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done

mounts_under() { awk -v root="$1" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo; }

if [[ " $* " != *" --inside "* ]]; then
    # Everything else runs in namespaces of its own: a mount made there never reaches this machine's table, and the
    # mounts, and every process the test command starts, end with it on every path, a kill included.
    if [ -n "$(mounts_under "$folder")" ]; then
        echo "check_fresh_debian: something is mounted under $folder; is another check running?" >&2
        exit 1
    fi
    mkdir -p "$folder"
    started=$SECONDS
    status=0
    unshare --mount --propagation private --pid --fork --kill-child -- "$0" --inside "$@" "$folder" || status=$?
    if [ -n "$(mounts_under "$folder")" ]; then
        echo "check_fresh_debian: mounts are left under $folder; the root is kept" >&2
        exit 1
    fi
    [ -z "$keep" ] && rm -rf --one-file-system "$root"
    echo "check_fresh_debian: $( ((status == 0)) && echo passed || echo "FAILED (exit code $status)" )" \
         "in $((SECONDS - started)) s; the test command's output is in $log"
    exit $status
fi

unmount_all() {
    local target
    for target in $(mounts_under "$root" | sort -r); do
        umount -l "$target" || echo "check_fresh_debian: could not unmount $target" >&2
    done
}
trap unmount_all EXIT

commit=$(git -C "$source_dir" rev-parse HEAD)
[ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] ||
    echo "check_fresh_debian: checking commit $commit; uncommitted changes are not part of it"

rm -rf --one-file-system "$root" "$empty_binfmt"
mkdir -p "$root" "$empty_binfmt"
began=$SECONDS
echo "check_fresh_debian: debootstrap --variant=minbase bookworm into $root"
debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" ${QUENTARO_DEBIAN_MIRROR:-} \
    > "$folder/debootstrap.log" 2>&1 || { tail -n 30 "$folder/debootstrap.log" >&2; exit 1; }
echo "check_fresh_debian: the root took $((SECONDS - began)) s"

git clone --quiet --no-checkout "$source_dir" "$root/src/qUENTAro"
git -C "$root/src/qUENTAro" checkout --quiet --detach "$commit"
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount --bind "$empty_binfmt" "$root/proc/sys/fs/binfmt_misc"

echo "check_fresh_debian: running scripts/test.sh in the root, as root (output in $log)"
began=$SECONDS
status=0
# Without CAP_SYS_ADMIN nothing inside can mount the real binfmt_misc table over the empty folder.
setpriv --bounding-set -sys_admin -- chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 /bin/bash -c 'cd /src/qUENTAro && scripts/test.sh' < /dev/null > "$log" 2>&1 || status=$?
echo "check_fresh_debian: the test command took $((SECONDS - began)) s and exited with $status; its last lines:"
tail -n 15 "$log"

if [ -n "$(ls -A "$empty_binfmt")" ]; then
    echo "check_fresh_debian: set-up tried to register with binfmt_misc:"
    for entry in "$empty_binfmt"/*; do echo "  ${entry##*/}: $(head -c 300 "$entry")"; done
else
    echo "check_fresh_debian: nothing was registered with binfmt_misc"
fi
exit $status
