#!/usr/bin/env bats
# vorl inspect: keys, certificates and signature records, and how they are told from other kinds.

load support
load pki_support

kind_of() {
    vorl inspect --json "$@" 2>/dev/null | sed -n 's/^  "kind": "\(.*\)",$/\1/p'
}

# The public key as OpenSSL's own command writes it.
key_digest() {
    openssl pkey -in "$1" -pubout -outform DER | openssl dgst -sha256 -r | cut -d ' ' -f 1
}

# private_number FILE NAME: one of the numbers that OpenSSL's own command prints, in hex without leading zeros.
private_number() {
    openssl pkey -in "$1" -noout -text | sed -n "/^$2:/,/^[a-z]/p" | grep '^ ' | tr -d ' :\n' | sed 's/^00//'
}

@test "a public key is shown, in PEM, DER and Base64 of DER" {
    rsa_key service 2048
    openssl pkey -pubin -in service.pub -outform DER -out service.der
    base64_text <service.der >service.b64
    openssl rsa -pubin -in service.pub -RSAPublicKey_out -out pkcs1.pub 2>/dev/null
    for form in service.pub service.der service.b64 pkcs1.pub; do
        succeeds vorl inspect $form
        contains "${lines[0]}" "public key, given as "
        contains "$output" "
key algorithm: RSA
bits in the key: 2048
public exponent: 65537
SHA-256 of the public key: $(key_digest service.pem)
"
        equals "$(kind_of $form)" public-key
    done
}

@test "a private key is shown without its private numbers" {
    rsa_key service
    openssl rsa -in service.pem -traditional -out traditional.pem 2>/dev/null
    openssl pkey -in service.pem -outform DER -out service.der
    openssl rsa -in service.pem -traditional -outform DER -out traditional.der 2>/dev/null
    base64_text <service.der >service.b64
    local number
    number=$(private_number service.pem privateExponent)
    # One in two hundred has a leading byte of zero, which is left out.
    [ "${#number}" -gt 200 ]
    for form in service.pem traditional.pem service.der traditional.der service.b64; do
        for json in "" --json; do
            # shellcheck disable=SC2086
            succeeds vorl inspect $json $form
            for name in privateExponent prime1 prime2 exponent1 exponent2 coefficient; do
                [[ "$output" != *"$(private_number service.pem $name | head -c 16)"* ]]
            done
        done
        equals "$(kind_of $form)" private-key
        succeeds vorl inspect $form
        contains "$output" "
protection: not encrypted
key algorithm: RSA
bits in the key: 1024
public exponent: 65537
SHA-256 of the public key: $(key_digest service.pem)
private exponent: sha256:$(octets "$number" | openssl dgst -sha256 -r | head -c 8) ($((${#number} / 2)) bytes)
prime 1: sha256:"
    done
}

@test "--show-secrets shows the private numbers, as OpenSSL's own command does" {
    rsa_key service
    succeeds vorl inspect --show-secrets service.pem
    contains "$output" $'\n'"private exponent: $(private_number service.pem privateExponent)"$'\n'
    contains "$output" $'\n'"prime 1: $(private_number service.pem prime1)"$'\n'
    contains "$output" $'\n'"prime 2: $(private_number service.pem prime2)"$'\n'
    contains "$output" $'\n'"exponent 1: $(private_number service.pem exponent1)"$'\n'
    contains "$output" $'\n'"exponent 2: $(private_number service.pem exponent2)"$'\n'
    contains "$output" $'\n'"coefficient: $(private_number service.pem coefficient)"$'\n'
}

@test "an encrypted private key is shown as that, at once, with a standard input that says nothing" {
    rsa_key service
    openssl pkcs8 -topk8 -in service.pem -passout pass:secret -out pkcs8.pem
    openssl pkcs8 -topk8 -in service.pem -passout pass:secret -outform DER -out pkcs8.der
    openssl rsa -in service.pem -aes128 -traditional -passout pass:secret -out traditional.pem 2>/dev/null
    for form in pkcs8.pem pkcs8.der traditional.pem; do
        succeeds idle "$VORL" inspect --show-secrets $form
        contains "${lines[0]}" "private key, given as "
        contains "$output" $'\n'"protection: encrypted with a password"$'\n'
        [[ "$output" != *"bits in the key"* ]]
        equals "$(kind_of $form)" private-key
    done
}

@test "keys of other algorithms are shown by name, and that the library does not take them" {
    other_keys
    for algorithm in $OTHER_ALGORITHMS; do
        openssl pkey -in $algorithm.pem -outform DER -out private.der
        openssl pkey -pubin -in $algorithm.pub -outform DER -out public.der
        for form in $algorithm.pem $algorithm.pub private.der public.der; do
            succeeds vorl inspect $form
            contains "$output" $'\n'"key algorithm: $algorithm"$'\n'
            contains "$output" $'\n'"the library says: Unknown EVP_PKEY type value: "
        done
        equals "$(kind_of private.der)" private-key
        equals "$(kind_of public.der)" public-key
    done
}

@test "a public exponent is decimal up to 32 bits, and hex beyond" {
    openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -pkeyopt rsa_keygen_pubexp:4294967295 \
        -out small.pem
    succeeds vorl inspect small.pem
    contains "$output" $'\n'"public exponent: 4294967295"$'\n'
    openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -pkeyopt rsa_keygen_pubexp:4294967297 \
        -out large.pem
    succeeds vorl inspect large.pem
    contains "$output" $'\n'"public exponent: 0x0100000001"$'\n'
}

@test "a label that a terminal would not show as it is makes no PEM text" {
    for label in '\e[31mRED' '\xff' 'A\tB'; do
        # shellcheck disable=SC2059
        printf -- "-----BEGIN $label-----\n" >input
        run --separate-stderr vorl inspect --json input
        equals "$status" 3
        contains "$output" '"form": "raw"'
        [[ "$output$stderr" != *$'\e'* ]]
    done
}

@test "a key that cannot be read is malformed" {
    rsa_key service
    head -n 3 service.pub >cut.pub
    run --separate-stderr vorl inspect cut.pub
    equals "$status $stderr" "3 vorl: error: 'cut.pub', at offset 0: no public key can be read from this"
    head -n 5 service.pem >cut.pem
    run --separate-stderr vorl inspect cut.pem
    equals "$status $stderr" "3 vorl: error: 'cut.pem', at offset 0: no private key can be read from this"
}

@test "--as says which block of a text is meant, or which of two kinds that look the same" {
    rsa_key service
    certificate service service
    cat service.pem service.crt >bundle
    equals "$(kind_of bundle)" private-key
    equals "$(kind_of --as certificate bundle)" certificate
    # An RSAPublicKey is a sequence of two numbers, and so is a group.
    openssl rsa -pubin -in service.pub -RSAPublicKey_out -outform DER -out pkcs1.der 2>/dev/null
    equals "$(kind_of pkcs1.der)" dh-params
    equals "$(kind_of --as public-key pkcs1.der)" public-key
    run --separate-stderr vorl inspect --as certificate pkcs1.der
    equals "$status $stderr" "3 vorl: error: 'pkcs1.der', at offset 0: no certificate can be read from this"
}

@test "inspect never says that a certificate or a signature is valid" {
    rsa_key service
    certificate service service
    signed service note >signature
    for form in service.crt signature service.pem service.pub; do
        run --separate-stderr vorl inspect $form
        [[ "$output" != *" is valid"[!\ ]* && "$output" != *"valid signature"* ]]
    done
}

@test "a signature record is shown field by field, as Base64 text and raw" {
    rsa_key service 2048
    openssl dgst -sha1 -sign service.pem -out value note
    record value >raw
    base64_text <raw >text
    succeeds vorl inspect text
    equals "$output" "signature record, given as Base64 text: 259 bytes in 348 characters

offset  length  field         value                                meaning
     0       1  version       01                                   SHA1withRSA
     1       2  value length  8100                                 256 bytes
     3     256  value         $(hex <(part value 0 16))...  signature value

version: 1
algorithm: SHA1withRSA
bytes in the value: 256
bits in the key that made it: 2041 to 2048

This does not show:
- whether it is a signature at all: an envelope of the level test can look the same, which --as envelope shows
- what was signed, by whom, and whether the signature matches: 'vorl verify' judges that"
    succeeds vorl inspect raw
    contains "$output" "signature record, given as raw bytes: 259 bytes"
}

@test "signatures of the usual sizes are told from envelopes, and --as settles the rest" {
    for size in 128 256 384 512; do
        bytes_of $size >value
        record value >input
        equals "$size $(kind_of input)" "$size signature"
        equals "$size $(kind_of --as envelope input)" "$size envelope"
    done
    for size in 144 240 272 496 528; do
        bytes_of $size >value
        record value >input
        equals "$size $(kind_of input)" "$size envelope"
        equals "$size $(kind_of --as signature input)" "$size signature"
    done
}

@test "an envelope and a signature that look the same say so, and no others do" {
    local also="can look the same, which --as"
    bytes_of 144 >value
    record value >input
    succeeds vorl inspect input
    contains "$output" "- whether it is an envelope at all: a signature record $also signature shows"
    for input in "02$(printf %02x 16)${IV_HEX}10$IV_HEX" 000161; do
        octets "$input" >input
        succeeds vorl inspect input
        [[ "$output" != *"$also"* ]]
    done
    # An envelope of the level test has a body of whole blocks.
    bytes_of 250 >value
    record value >input
    succeeds vorl inspect --as signature input
    [[ "$output" != *"$also"* ]]
}

# malformed HEX OFFSET PROBLEM
malformed() {
    octets "$1" >input
    run --separate-stderr vorl inspect --as signature input
    equals "$status" 3
    equals "$stderr" "vorl: error: 'input', at offset $2: $3"
    contains "$output" "malformed at $2: $3"
}

@test "a malformed signature record is shown as far as it can be read" {
    malformed 02 0 "unknown version 0x02"
    malformed 020100 0 "unknown version 0x02"
    malformed 01 1 "the input ends where the length of the value is expected"
    malformed 0181 1 "the length of the value has two bytes, and the second is missing"
    malformed 01c0 1 "0xc0 is no length"
    malformed 0103aabb 2 "the value is cut short: 3 bytes announced, 2 there"
    malformed 0101aaff 3 "the record ends here, but 1 more byte follows"
    malformed 0101aaffff 3 "the record ends here, but 2 more bytes follow"
    octets 0100 >input
    succeeds vorl inspect --as signature input
    contains "$output" "bytes in the value: 0"
}

@test "a value in fragments is shown in fragments" {
    { octets 01c1 && head -c 16384 /dev/zero && octets 00; } >input
    succeeds vorl inspect --as signature input
    contains "$output" "     1       1  value length 1  c1                                   16384 bytes, more follow
     2   16384  value 1         00000000000000000000000000000000...  signature value
 16386       1  value length 2  00                                   0 bytes"
    contains "$output" "bytes in the value: 16384"
}

@test "a certificate in PEM, DER and Base64 of DER is told from the rest" {
    rsa_key service
    certificate service service
    openssl x509 -in service.crt -outform DER -out service.der
    base64_text <service.der >service.b64
    for form in crt der b64; do
        equals "$(kind_of service.$form)" certificate
    done
}

@test "bytes behind a private key in DER do not make them visible" {
    openssl genpkey -quiet -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.pem
    openssl ec -in ec.pem -outform DER -out ec.der 2>/dev/null
    size=$(stat -c %s ec.der)
    # Behind the version and the length of the number.
    secret=$(hex <(part ec.der 7 8))
    echo >>ec.der
    run vorl inspect ec.der
    equals "$status" 3
    contains "${lines[0]}" "private key, given as raw bytes"
    contains "$output" "the key ends here, but 1 more byte follows"
    contains "$output" "offset $size"
    [[ "$output" != *"$secret"* ]]
}

@test "a hostile private key, with which reading alone would compute for hours, is passed over" {
    # DSA with a prime of 30000 bits, in PKCS #8.
    number=$(head -c 7500 /dev/zero | tr '\0' 'f' | head -c 15000)
    printf 'asn1=SEQUENCE:key\n[key]\nv=INTEGER:0\na=SEQUENCE:algorithm\nk=OCTWRAP,INTEGER:0x%s\n' "7$number" >conf
    printf '[algorithm]\nid=OID:DSA\np=SEQUENCE:numbers\n[numbers]\n' >>conf
    printf 'p=INTEGER:0x%s\nq=INTEGER:0x%s\ng=INTEGER:2\n' "7$number" "7$number" >>conf
    openssl asn1parse -genconf conf -noout -out hostile.der
    {
        echo "-----BEGIN PRIVATE KEY-----"
        openssl base64 -in hostile.der
        echo "-----END PRIVATE KEY-----"
    } >hostile.pem
    run timeout 20 "$VORL" inspect hostile.pem
    equals "$status" 3
    contains "$output" "no private key can be read from this"
    run timeout 20 "$VORL" inspect hostile.der
    equals "$status" 3
}
