#!/usr/bin/env bash
# A release's signature verifies the way a real one does: against the CA that issued the signing
# certificate, given as a CA file, not against the certificate itself. Signs Quitter as
# scripts/release signs, with a certificate issued by a throwaway CA, and checks that the signature
# verifies against that CA and does not against another one.
#   check_signature_ca.sh PROJECT_DIR DIST_DIR
set -euo pipefail
project=$1 dist=$2
. "$project/scripts/lib/sign.sh"
echo "osslsigncode: $("$OSSLSIGNCODE" --version 2>&1 | head -n 1)"

work=$(umask 077 && mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$project/tests/signers.sh"
# A CA certificate and key, as a code-signing CA would have them, and the signing certificate it
# issued, its key under a password kept in a file.
make_ca "$work" ca "numiDesk helpers test CA (throwaway)"
make_ca "$work" other-ca "another throwaway CA"
make_issued_signer "$work" ca "numiDesk helpers test signer"

export RELEASE_SIGN_CERT="$work/signer.pem" RELEASE_SIGN_KEY="$work/key.pem"
export RELEASE_SIGN_PASSWORD_FILE="$work/password"
sign_program "$dist/Quitter.exe" "$work/Quitter.exe"

RELEASE_SIGN_CAFILE="$work/ca.pem" verify_program "$work/Quitter.exe" ||
  { echo "the signature does not verify against the CA that issued the certificate" >&2; exit 1; }
echo "verified against the issuing CA as a CA file"
if RELEASE_SIGN_CAFILE="$work/other-ca.pem" verify_program "$work/Quitter.exe" 2>/dev/null; then
  echo "the signature verifies against a CA that did not issue the certificate" >&2
  exit 1
fi
echo "and refused against another CA"
