#!/usr/bin/env bats
# vorl sign: what it writes, checked with OpenSSL's own command, and the keys that it refuses.

load support
load pki_support

@test "a signature is a record in one line of Base64, which OpenSSL's own command verifies" {
    for bits in 1024 2048; do
        rsa_key service $bits
        succeeds vorl sign -k service.pem note
        equals "${#lines[@]}" 1
        openssl base64 -d -A <<<"$output" >record
        equals "$(hex <(part record 0 3))" "01$(printf %04x $((0x8000 + bits / 8)))"
        equals "$(stat -c %s record)" $((3 + bits / 8))
        part record 3 $((bits / 8)) >value
        openssl dgst -sha1 -verify service.pub -signature value note
    done
}

@test "an RSA signature is always the same, and OpenSSL's own" {
    rsa_key service
    succeeds vorl sign -k service.pem note
    equals "$output" "$(signed service note)"
}

@test "an input of any size is signed, in pieces" {
    rsa_key service
    for size in 0 1 65535 65536 65537 300000; do
        bytes_of $size >message
        equals "$(vorl sign -k service.pem message)" "$(signed service message)"
        equals "$(head -c $size message | vorl sign -k service.pem)" "$(signed service message)"
    done
}

@test "a message is signed that would not fit in memory" {
    [ "$VORL_SANITIZED" = 0 ] || skip "a sanitizer needs more address space than the limit leaves"
    rsa_key service
    truncate -s 600M large
    limited() {
        (
            ulimit -v 400000
            exec "$VORL" sign -k service.pem large
        )
    }
    succeeds limited
    equals "$output" "$(signed service large)"
}

@test "-o writes a file that may be read by whom the umask lets" {
    rsa_key service
    umask 027
    succeeds vorl sign -k service.pem note -o signature
    equals "$output" ""
    equals "$(stat -c %a signature)" 640
    equals "$(cat signature)" "$(signed service note)"
}

@test "standard input and output are the default, and what '-' means" {
    rsa_key service
    equals "$(vorl sign -k service.pem <note)" "$(signed service note)"
    equals "$(vorl sign -k service.pem -o - - <note)" "$(signed service note)"
}

@test "the key comes from a descriptor, or from standard input where the message is a file" {
    rsa_key service
    with_descriptor() {
        vorl sign --key-fd 9 note 9<service.pem
    }
    succeeds with_descriptor
    equals "$output" "$(signed service note)"
    equals "$(vorl sign -k - note <service.pem)" "$(signed service note)"
    refuses 2 "standard input cannot be both the key and the input" \
        "name a file for one of them, or pass the key with --key-fd" vorl sign -k - <service.pem
    refuses 2 "'service.pem' cannot be both the key and the input" \
        "name a file for one of them, or pass the key with --key-fd" vorl sign -k service.pem service.pem
}

@test "each PEM form of an RSA key is read, and other blocks around it are passed over" {
    rsa_key service
    openssl rsa -in service.pem -traditional -out traditional.pem 2>/dev/null
    certificate service service
    { echo "a comment" && cat service.crt service.pem; } >bundle.pem
    for key in traditional bundle; do
        equals "$(vorl sign -k $key.pem note)" "$(signed service note)"
    done
}

@test "a key is needed" {
    refuses 2 "a key is needed" "name its file with -k, or pass it with --key-fd" vorl sign note
}

@test "a key of another algorithm is refused by its name" {
    other_keys
    for algorithm in $OTHER_ALGORITHMS; do
        refuses 3 "cannot read the private key from '$algorithm.pem': its algorithm is $algorithm; signatures take RSA" \
            "" vorl sign -k $algorithm.pem note -o out
    done
    [ ! -e out ]
}

@test "an encrypted key is refused at once, with a standard input that says nothing" {
    rsa_key service
    openssl pkcs8 -topk8 -in service.pem -passout pass:secret -out pkcs8.pem
    openssl rsa -in service.pem -aes128 -traditional -passout pass:secret -out traditional.pem 2>/dev/null
    for key in pkcs8 traditional; do
        refuses 3 "cannot read the private key from '$key.pem': it is encrypted with a password, which vorl does not \
ask for" "$ENCRYPTED_HINT" idle "$VORL" sign -k $key.pem note
    done
}

@test "what the hint says about an encrypted key works" {
    rsa_key service
    openssl pkcs8 -topk8 -in service.pem -passout pass:secret -out encrypted.pem
    decrypted() {
        vorl sign --key-fd 3 note 3< <(openssl pkey -passin pass:secret -in encrypted.pem)
    }
    succeeds decrypted
    equals "$output" "$(signed service note)"
}

@test "a key file that holds no private key is told" {
    rsa_key service
    certificate service service
    local start="cannot read the private key from"
    refuses 3 "$start 'note': it is no PEM text" "" vorl sign -k note key
    refuses 3 "$start '/dev/null': it is no PEM text" "" vorl sign -k /dev/null note
    refuses 3 "$start 'service.pub': it is PEM text of another kind: PUBLIC KEY" \
        "a public key verifies; the private key of the pair signs" vorl sign -k service.pub note
    refuses 3 "$start 'service.crt': it is PEM text of another kind: CERTIFICATE" "" vorl sign -k service.crt note
    head -n 5 service.pem >cut.pem
    refuses 3 "$start 'cut.pem': its content is malformed" "" vorl sign -k cut.pem note
    { echo "-----BEGIN PRIVATE KEY-----" && base64_text <note && echo && echo "-----END PRIVATE KEY-----"; } >junk.pem
    refuses 3 "$start 'junk.pem': its content is malformed" "" vorl sign -k junk.pem note
}

@test "a key file that cannot be read is told" {
    refuses 3 "cannot read the key from 'missing': No such file or directory" "" vorl sign -k missing note
    refuses 3 "cannot read the key from '.': it is a directory" "" vorl sign -k . note
    refuses 3 "cannot read the key from '/dev/zero': it has more than 65536 bytes" "" vorl sign -k /dev/zero note
}

@test "a key that is too small for a signature is refused" {
    # An RSAPrivateKey of 256 bits: the primes are the largest below 2^128.
    openssl asn1parse -noout -out small.der -genconf <(
        cat <<'CONFIG'
asn1 = SEQUENCE:key
[key]
version = INTEGER:0
n = INTEGER:0xfffffffffffffffffffffffffffffeb400000000000000000000000000006b73
e = INTEGER:3
d = INTEGER:1
p = INTEGER:0xffffffffffffffffffffffffffffff61
q = INTEGER:0xffffffffffffffffffffffffffffff53
dp = INTEGER:1
dq = INTEGER:1
c = INTEGER:1
CONFIG
    )
    { echo "-----BEGIN RSA PRIVATE KEY-----" && openssl base64 -in small.der && echo "-----END RSA PRIVATE KEY-----"; } \
        >small.pem
    refuses 3 "cannot read the private key from 'small.pem': it has 256 bits; a signature does not fit into fewer than 361" \
        "" vorl sign -k small.pem note
}

@test "an input that cannot be read is told" {
    rsa_key service
    refuses 3 "cannot read 'missing': No such file or directory" "" vorl sign -k service.pem missing
    refuses 3 "cannot read '.': it is a directory" "" vorl sign -k service.pem .
    closed() {
        vorl sign -k service.pem <&-
    }
    refuses 3 "cannot read standard input: it is not open" "" closed
}

@test "an output that cannot be written is told" {
    rsa_key service
    refuses 5 "cannot write '/dev/full': No space left on device" "" vorl sign -k service.pem note -o /dev/full
    full() {
        vorl sign -k service.pem note >/dev/full
    }
    refuses 5 "cannot write standard output: No space left on device" "" full
}

@test "the file of the key is not replaced by the signature, under any name" {
    rsa_key service
    ln -s service.pem link
    cp service.pem before
    for output in service.pem ./service.pem link; do
        refuses 2 "the key and the output are one file: '$output'" \
            "name another file with -o: the key would be lost" vorl sign -k service.pem note -o $output
    done
    cmp service.pem before
}

# mixed_key A B: PEM text of a key with the modulus and public exponent of A and the other numbers of B.
mixed_key() {
    local names=(v n e d p q dp dq qi) a b i
    mapfile -t a < <(integers_of "$1")
    mapfile -t b < <(integers_of "$2")
    {
        printf 'asn1=SEQUENCE:key\n[key]\n'
        for i in "${!names[@]}"; do
            if [ "$i" -lt 3 ]; then echo "${names[i]}=INTEGER:0x${a[i]}"; else echo "${names[i]}=INTEGER:0x${b[i]}"; fi
        done
    } >mixed.conf
    openssl asn1parse -genconf mixed.conf -noout -out mixed.der
    echo "-----BEGIN RSA PRIVATE KEY-----"
    openssl base64 -in mixed.der
    echo "-----END RSA PRIVATE KEY-----"
}
integers_of() {
    openssl rsa -in "$1" -traditional -outform DER 2>/dev/null |
        openssl asn1parse -inform DER | sed -n 's/.*INTEGER *:\([0-9A-F]*\)$/\1/p'
}

@test "a key whose numbers do not belong together makes no signature that nobody could verify" {
    rsa_key one
    rsa_key two
    mixed_key one.pem two.pem >mixed.pem
    refuses 3 "the private key from 'mixed.pem' is damaged: its numbers do not belong together" \
        "'openssl pkey -check' tells more" vorl sign -k mixed.pem note -o out
    [ ! -e out ]
}
