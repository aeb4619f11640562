#!/usr/bin/env bash
# A signed program still runs: signs Quitter with a throwaway certificate as scripts/release signs,
# checks the signature, and runs the signed copy under Wine (in the prefix of this test run) against
# a stand-in main application, which must end through the WM_QUIT that Quitter posts (exit code 81).
#   check_signed_program.sh PROJECT_DIR DIST_DIR FIXTURE_DIR
set -euo pipefail
project=$1 dist=$2 fixtures=$3
. "$project/scripts/lib/sign.sh"
. "$project/scripts/lib/wine.sh"
[ -n "${WINEPREFIX:-}" ] || { echo "no Wine prefix: run under scripts/lib/wine.sh's wine_up" >&2; exit 1; }

work=$(mktemp -d)
app=
cleanup() { [ -n "$app" ] && kill "$app" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

printf 'a password of this test\n' >"$work/password"
/usr/bin/openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=numiDesk helpers test signer" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
  -keyout "$work/key.pem" -passout "file:$work/password" -out "$work/cert.pem" 2>/dev/null
export RELEASE_SIGN_CERT="$work/cert.pem" RELEASE_SIGN_KEY="$work/key.pem"
export RELEASE_SIGN_PASSWORD_FILE="$work/password" RELEASE_SIGN_CAFILE="$work/cert.pem"
sign_program "$dist/Quitter.exe" "$work/Quitter.exe"
verify_program "$work/Quitter.exe"
echo "signed and verified: $work/Quitter.exe"

"$WINE64" "$fixtures/standin_app.exe" "signed Quitter's target" &
app=$!
# Quitter posts to the window only once it exists, so ask again until the stand-in has ended, for
# at most a minute (each run of Quitter has a limit of its own).
end=$((SECONDS + 60))
while kill -0 "$app" 2>/dev/null && [ $SECONDS -lt $end ]; do
  timeout -k 5 30 "$WINE64" "$work/Quitter.exe" || { echo "the signed Quitter failed or hung (status $?)" >&2; exit 1; }
  sleep 0.5
done
code=0
if kill -0 "$app" 2>/dev/null; then
  echo "the stand-in main application is still running a minute after the first run of the signed Quitter" >&2
  exit 1
fi
wait "$app" || code=$?
app=
[ "$code" -eq 81 ] || { echo "the stand-in ended with $code, not through WM_QUIT (81)" >&2; exit 1; }
echo "the signed Quitter ran under Wine, and the stand-in received WM_QUIT"
