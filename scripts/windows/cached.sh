#!/usr/bin/env bash
# Exits 0 when Qt for Windows is cached for the current build scripts, so a
# Windows build needs no half-hour Qt build first.
source "$(dirname "$0")/common.sh"
[ -f "$PREFIX/.complete" ]
