#include "vectors/sample_keys.h"

namespace vorl::tool {

const char* const SAMPLE_GROUP =
    "-----BEGIN DH PARAMETERS-----\n"
    "MIGHAoGBAP//////////yQ/aoiFowjTExmKLgNwc0SkCTgiKZ8x0Agu+pjsTmyJR\n"
    "Sgh5jjQE3e+VGbPNOkMbMCsKbfJfFDdP4TVtbVHCReSFtXZiXn7G9ExC6aY37WsL\n"
    "/1y29Aa37e44a/taiZ+lrp8kEXxLH+ZJKGZR7OZTgf//////////AgEC\n"
    "-----END DH PARAMETERS-----\n";

const char* const SAMPLE_SMALL_GROUP =
    "-----BEGIN DH PARAMETERS-----\n"
    "MEYCQQDPpy/qGzjCSfvoPgjowlvdjsq1crOtR6v3P3Ilj1/NZehNk2TIR/RrnTeq\n"
    "itomOIFHT796McA1/keuLUIUN9qHAgEC\n"
    "-----END DH PARAMETERS-----\n";

const char* const SAMPLE_RSA_1024 =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdgIBADANBgkqhkiG9w0BAQEFAASCAmAwggJcAgEAAoGBAMyK9AKNaGmo5vCY\n"
    "PVKqOk2+BIx4lNG92FAAGhryNbWN9R6ioBpnN6HqI/9HamD5G76bVgdqSp6+PqE1\n"
    "olhU0gqlExqms9foOIzYUHSvaUmqLR/sV0k85MwzQ+xrtnwXUcOjKwvJunP5I99U\n"
    "3ZczhrR5hblJJbm147mizRza8o2VAgMBAAECgYA4R0M8MIw6Bi8Eo967j/rayR2X\n"
    "SNYpn4KVAHIuV9ZPTe/Trgs/OIcmFbYx1wR+CgyINVVGVQiTBOVWldtFUpE3vqdK\n"
    "EUFvZW0KUDknFLK1h4+ca0KqUVt+Mp7Unz6eHK6cgt2FyYzMx4WtvhNOG8BDr2Qg\n"
    "AZuJC9nQjWakSdXgAQJBAOU7pUyVmfW29Ng2qn1y7LpbFvcWVMKvd2U0nc7YE3va\n"
    "iBtUFf7qYRrxOdbbcnPukAgugwGZ1dcXwQWXOwtrfoECQQDkbUE2hOfCZpD/Xr2B\n"
    "U5PC/6LQA4t55g/HD25w+4WFtKj/LdYeJAetGSF2uYJZLAaw1RAJXsNIYbcXiwo8\n"
    "pK0VAkBeBRjHUJTVMzU5eTJ0Qa7WwIWq0n3xXAace/g93mIfaoJosxRSec9aPZZ7\n"
    "iYZoBnEM6gbRoUcT8ao5oM2W4YABAkEAt7DcRllufjg41gN75WouYxtr9FdFbEuD\n"
    "2JIiQB0j7LexRzO3Ahn7SknxTSY1Gjx7TOyprr9Tzvs1X2tiWg4bWQJAFaHtdEz0\n"
    "Iy15gC6em7yBrd3Yjmf8TM6Dkt/pvoOi0H1G+IEO/Y1T4TzbFCZAwZbKUTHfAU+E\n"
    "vUX2gK9JsFTPQw==\n"
    "-----END PRIVATE KEY-----\n";

const char* const SAMPLE_RSA_2048 =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQCiq+f11qYnzBTk\n"
    "Ub529WKVPZ7nZ3U0q4kGNuCdfdSt6kXdTDkCIDSfT+zi0um1u1F81LxRAzi/6wG+\n"
    "x+2na+NTZcy6kp/tKNXJ8TPaLWFxSrGcz44UBlcNQIz0LxZzoWC0NYrJZ7g8ch5s\n"
    "wZPeMyWgvMl/PnsEhA4vAqQlh6HZOH7su7I+f6z2lhxWF8nLB33AeYRXJcRCD+yD\n"
    "mQdcQSLCfDuYgYNUxzLJBZjELHWtvojDAi2+Co+E8SFIJOnYmdbaT2DMPlhCex9E\n"
    "r+sjOavUbG/VicV0GTlGquFCAXxHqwghd9MMA0JvcKlZqpobV7aKjMSv6VlriEcc\n"
    "zj6OwyCLAgMBAAECggEACQhrsoKEqna80urZHTObZvcg1kUFRJ32ghJVCa8dkA9k\n"
    "vsOcnMobXJysZkdY8/RJXkRVNVhs88yXGw1wscMeFe5JXojazuldab/LkHoZoZgI\n"
    "tyZCrkj7LNYLSFnpsL+4JiRHpyRryMDQ1gWFHP8RFVULtABNBh9WcZ9/bEK/ptdT\n"
    "Sz1p3BJahKGAhAHNKZ3Kqqkeg+P0gk8IR/zzLtsHxBb37M9FrR+CcszkCMPlck1L\n"
    "fmBbWFkABV9R3zarWyWCr9BJ3JqQrXAWbcUwd90UcIxTdNem1OyR9fS34lkM9jGN\n"
    "55RN/KYLu4rGwbpH1yGieOzrSKS8zCpnnMgXTI9TpQKBgQDk+2avgkDF3rM6YlwU\n"
    "5EcojmzJa068Xhu8wBFokylRPqdouzwzyPGiSdtxact37jAgdKQ6Vc1w/4QtmvAX\n"
    "63fO2VzMq6sX4iXMgLhe26wnNjCk5ZEXJ7qE0CN2FAITnyRx86DVaVYpL7sPFN7c\n"
    "WTFNSPOn1WDYpkFTI/9XdJNOdwKBgQC13YnhWHf7Y5+xLaoDtMYazNZUKzk9l7U1\n"
    "hNve6FvDjfrVM4w1Yo04cuyQ31lYAus4OXYcWIQAeBUzp1peOG+NZEQM1iGNi5/L\n"
    "LxtlU+IlaGZ+BqB6e7s0vJeuBubZHL9fScmb0qxSSwjP9zms2K+XAA4hQfCkcVcl\n"
    "7YDfM4OfjQKBgQDkCQGAM6Ux6NBwilfNbnD3EK+B/12P9eCFnnk3vaZeBJlPkXco\n"
    "0yrgRdFGJue8bfZ7u+15Ms2/hJcrm6sTBypvUsQ6B5QB2vNtr5rszLOq8SqMbRqL\n"
    "BsOXVHicNNzEka4H1WoMXjSyG5icMlqm8iRJJSeRsswZtahElgrKG4w/jQKBgGwx\n"
    "0U50AGVZXm7c+NFdoaHeDQBj+pjPAWpGkTvqxnTvqbNfCGHWMKfNjzmc9p0ql1+K\n"
    "p96zNkzFI+/n9xYowwy+AtIULj/0Oet6KfU9U0Pn+VmufZiAtd3o+N/6kSnHNX7t\n"
    "+fgu/H+0zhhTP0e6XbQav00/2ncqSqtwwYOINR0dAoGAaKg3CpZTw3lagAyUTt2i\n"
    "fNlUY9DFBvKeyP0Y6jz4EUns2CwCdlNFKanmRR+7fU6AKpsLMuOXLjs2NF+DgOrK\n"
    "fbgz74WI2L7nhBb+euLcsbnl7CvmSWBxeBqDBa18xYUjxjaZSr7rG2eAzyjUuMph\n"
    "kJmrW8Q3VVfrlJTJArAZsCs=\n"
    "-----END PRIVATE KEY-----\n";

const char* const SAMPLE_RSA_1024_PUBLIC =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDMivQCjWhpqObwmD1SqjpNvgSM\n"
    "eJTRvdhQABoa8jW1jfUeoqAaZzeh6iP/R2pg+Ru+m1YHakqevj6hNaJYVNIKpRMa\n"
    "prPX6DiM2FB0r2lJqi0f7FdJPOTMM0Psa7Z8F1HDoysLybpz+SPfVN2XM4a0eYW5\n"
    "SSW5teO5os0c2vKNlQIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

const char* const SAMPLE_RSA_2048_PUBLIC =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAoqvn9damJ8wU5FG+dvVi\n"
    "lT2e52d1NKuJBjbgnX3UrepF3Uw5AiA0n0/s4tLptbtRfNS8UQM4v+sBvsftp2vj\n"
    "U2XMupKf7SjVyfEz2i1hcUqxnM+OFAZXDUCM9C8Wc6FgtDWKyWe4PHIebMGT3jMl\n"
    "oLzJfz57BIQOLwKkJYeh2Th+7LuyPn+s9pYcVhfJywd9wHmEVyXEQg/sg5kHXEEi\n"
    "wnw7mIGDVMcyyQWYxCx1rb6IwwItvgqPhPEhSCTp2JnW2k9gzD5YQnsfRK/rIzmr\n"
    "1Gxv1YnFdBk5RqrhQgF8R6sIIXfTDANCb3CpWaqaG1e2iozEr+lZa4hHHM4+jsMg\n"
    "iwIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

}  // namespace vorl::tool
