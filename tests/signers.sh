# Sourced by the signing checks: throwaway certificates of the kind a release is signed with.
#   make_ca DIR NAME CN          a CA certificate DIR/NAME.pem and its key DIR/NAME.key
#   make_issued_signer DIR CA CN a code-signing certificate DIR/signer.pem issued by the CA DIR/CA.pem,
#                                its key DIR/key.pem under the password in DIR/password

make_ca() {
  /usr/bin/openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=$3" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$1/$2.key" -out "$1/$2.pem" 2>/dev/null
}

make_issued_signer() {
  local dir=$1 ca=$2
  printf 'a password of this test\n' >"$dir/password"
  /usr/bin/openssl req -newkey rsa:2048 -sha256 -subj "/CN=$3" \
    -keyout "$dir/key.pem" -passout "file:$dir/password" -out "$dir/signer.csr" 2>/dev/null
  printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=codeSigning" "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" >"$dir/signer.ext"
  /usr/bin/openssl x509 -req -in "$dir/signer.csr" -CA "$dir/$ca.pem" -CAkey "$dir/$ca.key" -CAcreateserial \
    -days 2 -sha256 -extfile "$dir/signer.ext" -out "$dir/signer.pem" 2>/dev/null
}
