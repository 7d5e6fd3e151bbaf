#!/usr/bin/env bash
# Makes the test certificates of the HTTPS tests (run once; the output is
# committed): a test CA, a server certificate for 127.0.0.1 that it signs, one
# that expired long ago, one for another name, and one from a CA nobody trusts.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ca() { # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 36500 -subj "/CN=$2" 2>/dev/null
}
# cert name ca cn san [startdate enddate]
cert() {
    local name=$1 issuer=$2 cn=$3 san=$4
    openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$work/$name.csr" -subj "/CN=$cn" 2>/dev/null
    mkdir -p "$work/ca/new"; : > "$work/ca/index.txt"; echo 1000 > "$work/ca/serial"
    cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
dir = $work/ca
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
default_md = sha256
policy = any
copy_extensions = none
x509_extensions = ext
[any]
commonName = supplied
[ext]
subjectAltName = $san
basicConstraints = CA:FALSE
CNF
    local dates=(-days 36500)
    [ $# -ge 6 ] && dates=(-startdate "$5" -enddate "$6")
    openssl ca -batch -config "$work/ca.cnf" -cert "$issuer.pem" -keyfile "$issuer.key" -in "$work/$name.csr" \
        -out "$name.pem" -notext "${dates[@]}" 2>/dev/null
}

ca test-ca "Quarvel Test CA"
ca stranger-ca "Stranger CA"
cert trusted test-ca 127.0.0.1 "IP:127.0.0.1"
cert expired test-ca 127.0.0.1 "IP:127.0.0.1" 20000101000000Z 20000102000000Z
cert wrong-name test-ca other.example "DNS:other.example"
cert untrusted stranger-ca 127.0.0.1 "IP:127.0.0.1"
rm -f stranger-ca.key test-ca.key
