# Sourced by the scripts: Authenticode signatures (SHA-256) with osslsigncode, from these settings:
#   RELEASE_SIGN_CERT           the code-signing certificate with its chain (PEM or DER), or a
#                               PKCS#12 file (.p12 or .pfx) that holds certificate and key
#   RELEASE_SIGN_KEY            its private key (PEM, DER or PVK); not with a PKCS#12 file
#   RELEASE_SIGN_PASSWORD_FILE  a file that holds the key's password and nothing else (one line;
#                               a line end after it is allowed, a second line is not), or
#   RELEASE_SIGN_PASSWORD       the password itself (it goes to osslsigncode through a pipe,
#                               never on a command line or into a file)
#   RELEASE_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional; without one a signature
#                               stops verifying when the certificate expires)
#   RELEASE_SIGN_CAFILE         the CA certificates to verify against (default: the system's)
#   signing_configured          true when RELEASE_SIGN_CERT is set
#   sign_program IN OUT         writes OUT, a signed copy of IN
#   verify_program FILE         checks FILE's signature; prints osslsigncode's report on failure
#   signer_certificate FILE     prints the certificate (PEM) that signed FILE
#   make_demo_signer DIR        makes a throwaway self-signed certificate for a demo in DIR

# Debian's osslsigncode; OSSLSIGNCODE names another build of it.
OSSLSIGNCODE=${OSSLSIGNCODE:-/usr/bin/osslsigncode}

signing_configured() { [ -n "${RELEASE_SIGN_CERT:-}" ]; }

sign_program() {
  local in=$1 out=$2
  local args=(sign -h sha256 -n "numiDesk helpers" -in "$in" -out "$out")
  case $RELEASE_SIGN_CERT in
    *.p12|*.pfx|*.P12|*.PFX) args+=(-pkcs12 "$RELEASE_SIGN_CERT") ;;
    *)
      [ -n "${RELEASE_SIGN_KEY:-}" ] || { echo "sign: RELEASE_SIGN_KEY names no key for $RELEASE_SIGN_CERT" >&2; return 1; }
      args+=(-certs "$RELEASE_SIGN_CERT" -key "$RELEASE_SIGN_KEY")
      ;;
  esac
  if [ -n "${RELEASE_SIGN_PASSWORD_FILE:-}" ]; then
    args+=(-readpass "$RELEASE_SIGN_PASSWORD_FILE")
  elif [ -n "${RELEASE_SIGN_PASSWORD:-}" ]; then
    # Read from descriptor 3, which the here-string below feeds: nothing is left behind, even when
    # the run is interrupted.
    args+=(-readpass /dev/fd/3)
  fi
  [ -n "${RELEASE_SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$RELEASE_SIGN_TIMESTAMP_URL")
  local status=0 report
  report=$("$OSSLSIGNCODE" "${args[@]}" 2>&1 3<<<"${RELEASE_SIGN_PASSWORD:-}") || status=$?
  if [ $status -ne 0 ]; then
    echo "sign: signing $in failed:" >&2
    echo "$report" >&2
    return 1
  fi
}

verify_program() {
  local file=$1 report
  local args=(verify -in "$file")
  [ -n "${RELEASE_SIGN_CAFILE:-}" ] && args+=(-CAfile "$RELEASE_SIGN_CAFILE")
  if ! report=$("$OSSLSIGNCODE" "${args[@]}" 2>&1) || ! grep -q '^Signature verification: ok' <<<"$report"; then
    echo "sign: the signature of $file does not verify:" >&2
    echo "$report" >&2
    return 1
  fi
}

# The certificate that signed FILE: among the certificates its signature carries (the chain too), the
# one whose serial number the signature names as its signer's.
signer_certificate() {
  local file=$1 dir serial cert status=1
  dir=$(mktemp -d)
  # As PEM: osslsigncode 2.5 (Debian 12) writes its DER form with the 8-byte WIN_CERTIFICATE header
  # in front, which openssl cannot read; later versions leave it out. The PEM form is the same in both.
  if ! "$OSSLSIGNCODE" extract-signature -pem -in "$file" -out "$dir/signature.pem" >/dev/null 2>&1; then
    echo "sign: $file carries no signature" >&2
    rm -rf "$dir"
    return 1
  fi
  # The signer's serial number as osslsigncode names it (verify reports it also where the chain
  # does not verify here).
  serial=$("$OSSLSIGNCODE" verify -in "$file" 2>/dev/null |
             sed -n "/^Signer's certificate:/,/Serial/s/^[[:space:]]*Serial *: *//p" | head -n 1) || true
  /usr/bin/openssl pkcs7 -inform PEM -in "$dir/signature.pem" -print_certs |
    awk -v dir="$dir" '/-----BEGIN CERTIFICATE-----/ { n++ } n { print > (dir "/cert" n ".pem") }'
  for cert in "$dir"/cert*.pem; do
    [ -f "$cert" ] || continue
    if [ -n "$serial" ] && [ "$(_sign_serial "$(/usr/bin/openssl x509 -in "$cert" -noout -serial)")" = "$(_sign_serial "$serial")" ]; then
      cat "$cert"
      status=0
      break
    fi
  done
  rm -rf "$dir"
  [ $status -eq 0 ] || echo "sign: the certificate that signed $file is not in its signature" >&2
  return $status
}

# A serial number as hexadecimal digits in upper case, without "serial=" and leading zeros.
_sign_serial() { local s=${1#serial=}; s=${s^^}; printf '%s' "${s#"${s%%[!0]*}"}"; }

# A throwaway code-signing certificate for a demo: DIR/cert.pem, self-signed, valid for a week, and
# its key DIR/key.pem under the password in DIR/password. A bundle signed with it says in BUILD.txt
# that it is a demo build, not for release.
make_demo_signer() {
  local dir=$1
  printf 'demo password\n' >"$dir/password"
  /usr/bin/openssl req -x509 -newkey rsa:2048 -sha256 -days 7 -subj "/CN=numiDesk helpers demo signer (throwaway)" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
    -keyout "$dir/key.pem" -passout "file:$dir/password" -out "$dir/cert.pem" 2>/dev/null
}
