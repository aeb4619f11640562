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

# A CA certificate and key, as a code-signing CA would have them.
make_ca() {
  /usr/bin/openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}
make_ca ca "numiDesk helpers test CA (throwaway)"
make_ca other-ca "another throwaway CA"

# The signing certificate, issued by the CA; its key under a password kept in a file.
printf 'a password of this test\n' >"$work/password"
/usr/bin/openssl req -newkey rsa:2048 -sha256 -subj "/CN=numiDesk helpers test signer" \
  -keyout "$work/key.pem" -passout "file:$work/password" -out "$work/signer.csr" 2>/dev/null
printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=codeSigning" "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" >"$work/signer.ext"
/usr/bin/openssl x509 -req -in "$work/signer.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -days 2 -sha256 -extfile "$work/signer.ext" -out "$work/signer.pem" 2>/dev/null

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
