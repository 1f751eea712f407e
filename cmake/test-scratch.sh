#!/bin/sh
# The tests' scratch folder on the memory file system: prints its path, or nothing where the machine
# has no memory file system at <root> with 2 GiB free.
#   test-scratch.sh <root> <key>
# The folder is <root>/pk-tests-<uid>-<key>, kept from run to run so that what a run left there is
# found by the next. <root> is written by every user, so that name may have been taken first: it is
# used only when it is a real folder (not a link) that the user owns and nobody else may list or write
# in; otherwise a fresh private folder of a name nobody can guess is made instead. Others may pass
# through it (mode 0711): the database server's own account reaches the folder a server test opens to it. Inside it, only the
# user's own runs have made anything, and what is older than six hours is removed: each entry by its
# name as it stands, never through a link, never across into another file system. A fresh folder of a
# run before, of the user's own and private, goes whole once it is six hours old the same way.
set -uf  # no file name patterns: every word is taken as it stands
root=$1
key=$2
[ -d "$root" ] && [ ! -L "$root" ] || exit 0
# Its free KiB: the fourth figure of df's line (the heading takes seven words).
# shellcheck disable=SC2046  # split into its words on purpose
set -- $(df -Pk "$root" 2>/dev/null)
[ "${11:-0}" -gt 2097152 ] 2>/dev/null || exit 0
uid=$(id -u)
# Ours: a folder itself (stat does not follow a link), of this user, that group and others may at most
# pass through.
ours() {
  found=$(stat -c '%u %F %a' -- "$1" 2>/dev/null)
  case $found in
    "$uid directory "*7[01][01]) return 0 ;;
  esac
  return 1
}
dir=$root/pk-tests-$uid-$key
if [ -e "$dir" ] || [ -L "$dir" ]; then
  # One the user closed further (0700) is opened to be passed through.
  if ! ours "$dir"; then
    dir=
  elif [ "$found" != "$uid directory 711" ]; then
    chmod 711 -- "$dir" || dir=
  fi
elif ! mkdir -m 711 -- "$dir" 2>/dev/null || ! ours "$dir"; then
  dir=
fi
if [ -z "$dir" ]; then
  dir=$(mktemp -d -- "$root/pk-tests-$uid-XXXXXXXXXX") && chmod 711 -- "$dir" && ours "$dir" || exit 0
fi
find -P "$dir" -mindepth 1 -maxdepth 1 -mmin +360 -exec rm -rf --one-file-system -- {} + 2>/dev/null
# The fresh folders runs made before, while the name was taken, are each one run's alone: one nothing
# was added to nor removed from for six hours is done with and goes whole, as the old entries of the
# kept one do. Only the user's own: a folder itself (find -P tests the name, never what a link leads
# to), that group and others may at most pass through; found by find, so no name is split or read as a
# pattern. The root is sticky (/dev/shm), so nobody else can put anything in place of such a folder.
find -P "$root" -mindepth 1 -maxdepth 1 -name "pk-tests-$uid-??????????" ! -name "${dir##*/}" -type d -user "$uid" \
  -perm -700 ! -perm /066 -mmin +360 -exec rm -rf --one-file-system -- {} + 2>/dev/null
printf '%s\n' "$dir"
