#!/usr/bin/env bash
# clone-tree.sh SOURCE TARGET: makes TARGET (which must not exist) a copy of the folder SOURCE
# whose files share their data with SOURCE's where they can: hard links when both lie on one file
# system, else a real copy (reflinked where the file system can). Prints "link" or "copy".
# Hard links cannot cross file systems, and /tmp, the build folder and the source folder may each
# be one of their own. A clone's files may be links into SOURCE: replace them, never write them in
# place.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE TARGET" >&2; exit 2; }
source=$1
target=$2
[ -d "$source" ] || { echo "clone-tree: no folder $source" >&2; exit 1; }
[ ! -e "$target" ] || { echo "clone-tree: $target is there already" >&2; exit 1; }
if link_error=$(cp -al "$source" "$target" 2>&1); then
  echo link
  exit 0
fi
rm -rf "$target"
if ! copy_error=$(cp -a --reflink=auto "$source" "$target" 2>&1); then
  rm -rf "$target"
  echo "clone-tree: cannot clone $source to $target" >&2
  echo "  cp -al: $link_error" >&2
  echo "  cp -a:  $copy_error" >&2
  exit 1
fi
echo copy
