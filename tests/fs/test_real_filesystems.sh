#!/bin/bash
# Saving on real file systems: loop-mounted ext4 and btrfs images with room, full, and (btrfs)
# over a quota, on the rename path and in place; a bind-mounted file. Every outcome must be the
# old file or the new one (a copy of the old bytes kept where neither could be written, which the
# next load puts back), with nothing left behind. Needs root for the mounts: skipped without it.
# Prints one line per case: file system, case, path, outcome, message.
set -u
probe_built=$1

if [ "$(id -u)" != 0 ]; then
    echo "Not root: no loop mounts, skipped."
    exit 77
fi
for tool in mkfs.ext4 mkfs.btrfs btrfs losetup setfacl getfacl setfattr setpriv; do
    command -v $tool >/dev/null || { echo "$tool is missing: skipped."; exit 77; }
done

work=$(mktemp -d /tmp/real_fs_XXXXXX)
chmod 755 "$work"
mounts=()
cleanup() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The user 65534 must be able to run the probe, wherever the build folder is.
probe=$work/save_probe
cp "$probe_built" "$probe"
chmod 755 "$probe"
state=$work/state # the saver's state folder, on another file system than the targets
mkdir -m 700 "$state"
export XDG_STATE_HOME=$state

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# mount_image NAME TYPE SIZE: a new file system of that type mounted on $work/NAME.
mount_image() {
    local image=$work/$1.img dir=$work/$1
    truncate -s "$3" "$image"
    if [ "$2" = btrfs ]; then mkfs.btrfs -q "$image" >/dev/null; else mkfs.ext4 -q -F "$image"; fi
    mkdir "$dir"
    mount -o loop "$image" "$dir" || { fail "cannot mount $2"; return 1; }
    mounts+=("$dir")
}

# bytes FILE SIZE CHAR
bytes() { head -c "$2" /dev/zero | tr '\0' "$3" >"$1"; }

# fill DIR: takes all the room left.
fill() {
    dd if=/dev/zero of="$1/filler" bs=1M status=none 2>/dev/null
    sync
}

# entries DIR: its names but the filler.
entries() { ls -A "$1" | grep -vx filler | tr '\n' ' '; }

# save_case FS CASE PATH DIR [RUNAS...]: saves $work/new over DIR/t.txt, which held $work/old,
# and checks the outcome; the remaining arguments run the probe (as another user, say).
save_case() {
    local fs=$1 name=$2 path=$3 dir=$4
    shift 4
    local before message outcome
    before=$(entries "$dir")
    message=$("$@" "$probe" save "$dir/t.txt" "$work/new")
    if [[ $message == *再次打开该文件时会自动恢复* ]]; then
        rm -f "$dir/filler" # the room the next load needs to put the old bytes back
        if "$@" "$probe" undo "$dir/t.txt" && cmp -s "$dir/t.txt" "$work/old"; then
            outcome="old, put back by the next load"
        else
            fail "$fs $name: the kept old bytes did not come back"
            outcome=broken
        fi
    elif cmp -s "$dir/t.txt" "$work/new"; then
        outcome=new
    elif cmp -s "$dir/t.txt" "$work/old"; then
        outcome=old
    else
        fail "$fs $name: the file is neither old nor new"
        outcome=mixed
    fi
    if [ -e "$dir/link.txt" ] && ! cmp -s "$dir/link.txt" "$dir/t.txt"; then
        fail "$fs $name: the second name shows other bytes"
    fi
    local after
    after=$(entries "$dir")
    [ "$after" = "$before" ] || fail "$fs $name: left behind: was [$before] now [$after]"
    [ -z "$(ls -A "$state/movarin-sql" 2>/dev/null)" ] || fail "$fs $name: a copy stays in the state folder"
    printf '%-6s | %-44s | %-8s | %-30s | %s\n' "$fs" "$name" "$path" "$outcome" "${message:-保存成功}"
}

# fresh DIR [LINK]: DIR/t.txt holds the old bytes, with a second name when LINK is given.
fresh() {
    rm -rf "$1"
    mkdir -p "$1"
    cp "$work/old" "$1/t.txt"
    [ -z "${2:-}" ] || ln "$1/t.txt" "$1/link.txt"
}

bytes "$work/old" 4000000 o
bytes "$work/new" 8000000 n

for fs in ext4 btrfs; do
    mount_image $fs $fs 160M || continue
    root=$work/$fs

    # Room enough: the rename path keeps ACL and attributes, in place keeps the second name.
    fresh "$root/room"
    setfacl -m u:65534:r "$root/room/t.txt"
    setfattr -n user.note -v kept "$root/room/t.txt"
    acl=$(getfacl -c "$root/room/t.txt")
    save_case $fs "room, ACL and user attribute" renamed "$root/room" env
    [ "$(getfacl -c "$root/room/t.txt")" = "$acl" ] || fail "$fs: the ACL was lost"
    [ "$(getfattr --only-values -n user.note "$root/room/t.txt" 2>/dev/null)" = kept ] ||
        fail "$fs: the user attribute was lost"
    fresh "$root/linked" link
    save_case $fs "room, second name" "in place" "$root/linked" env

    # A read-only folder, saved in place by an ordinary user, the old bytes copied to its state
    # folder first.
    fresh "$root/readonly"
    chown 65534:65534 "$root/readonly/t.txt"
    chmod 555 "$root/readonly"
    mkdir -m 700 "$work/nobody-state-$fs" && chown 65534:65534 "$work/nobody-state-$fs"
    save_case $fs "read-only folder, user 65534" "in place" "$root/readonly" \
        setpriv --reuid 65534 --regid 65534 --clear-groups env XDG_STATE_HOME="$work/nobody-state-$fs"
    [ -z "$(ls -A "$work/nobody-state-$fs/movarin-sql" 2>/dev/null)" ] || fail "$fs: nobody's copy stays"

    # Full: the new file is refused, in place the old bytes go to the state folder first.
    fresh "$root/full" && fill "$root/full"
    save_case $fs "full disk" renamed "$root/full" env
    rm -f "$root/full/filler"
    fresh "$root/fullin" link && fill "$root/fullin"
    save_case $fs "full disk" "in place" "$root/fullin" env
    rm -f "$root/fullin/filler"
    fresh "$root/nocopy" link && fill "$root/nocopy"
    save_case $fs "full disk, no state folder" "in place" "$root/nocopy" \
        env XDG_STATE_HOME=/dev/null/state HOME=/dev/null
    rm -f "$root/nocopy/filler"
done

# btrfs quota: a subvolume limited to 12 MB holding the 4 MB file, the new one 8 MB.
if [ -d "$work/btrfs" ]; then
    quota=$work/btrfs/quota
    btrfs quota enable "$work/btrfs" && btrfs subvolume create "$quota" >/dev/null &&
        btrfs qgroup limit 12M "$quota" && sync || fail "btrfs: no quota"
    fresh "$quota/single"
    bytes "$quota/single/filler" 3000000 b && sync
    save_case btrfs "quota reached" renamed "$quota/single" env
    rm -rf "$quota/single"
    fresh "$quota/linked" link
    bytes "$quota/linked/filler" 3000000 b && sync
    save_case btrfs "quota reached" "in place" "$quota/linked" env
fi

# A file mounted on another: the rename is refused (EBUSY), so it is saved in place.
mkdir "$work/bind"
cp "$work/old" "$work/bind/source.txt"
fresh "$work/bind/target"
mount --bind "$work/bind/source.txt" "$work/bind/target/t.txt" && mounts+=("$work/bind/target/t.txt")
save_case ext4 "bind-mounted file" "in place" "$work/bind/target" env
cmp -s "$work/bind/source.txt" "$work/new" || fail "the bind-mounted file's source was not saved"

[ $failures = 0 ] || { echo "$failures failures"; exit 1; }
echo "All cases passed."
