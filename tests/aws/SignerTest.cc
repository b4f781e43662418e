// Signing checked stage by stage against the worked examples that the public
// S3 Signature Version 4 documentation gives for the bucket examplebucket.
#include <gtest/gtest.h>

#include "Crypto.h"
#include "Signer.h"
#include "UriEncoding.h"

namespace skrw::aws {
namespace {

constexpr const char* kAccessKey = "AKIAIOSFODNN7EXAMPLE";
constexpr const char* kSecretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
constexpr const char* kDate = "20130524T000000Z";
constexpr const char* kRegion = "us-east-1";
constexpr const char* kHost = "examplebucket.s3.amazonaws.com";
constexpr const char* kToSignHead =
    "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n";

struct Example {
    std::string method, path, query;
    std::vector<Header> headers;
    std::string payloadHash;
};

std::string canonical(const Example& e) {
    return canonicalRequest({e.method, e.path, e.query, &e.headers, e.payloadHash});
}
std::string toSign(const Example& e) {
    return stringToSign(kDate, credentialScope(kDate, kRegion, "s3"), canonical(e));
}
std::string sign(const Example& e) {
    return signature(signingKey(kSecretKey, kDate, kRegion, "s3"), toSign(e));
}

// A GET without a body: host, the empty payload's hash and the date, plus `extra`.
Example emptyGet(std::string path, std::string query, std::vector<Header> extra = {}) {
    Example e{"GET",
              std::move(path),
              std::move(query),
              {{"Host", kHost}},
              std::string(kEmptyPayloadHash)};
    for (Header& h : extra) e.headers.push_back(std::move(h));
    e.headers.push_back({"x-amz-content-sha256", std::string(kEmptyPayloadHash)});
    e.headers.push_back({"x-amz-date", kDate});
    return e;
}

Example getObjectWithRange() {
    return emptyGet("/test.txt", "", {{"Range", "bytes=0-9"}});
}

TEST(SignerTest, GetObjectWithRangeMatchesEveryStage) {
    const Example e = getObjectWithRange();
    EXPECT_EQ(canonical(e),
              "GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
              "x-amz-content-sha256:"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
              "x-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(toSign(e), std::string(kToSignHead) +
                             "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972");
    EXPECT_EQ(sign(e), "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
    EXPECT_EQ(authorization(kAccessKey, credentialScope(kDate, kRegion, "s3"),
                            signedHeaderList(e.headers), sign(e)),
              "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/"
              "aws4_request,SignedHeaders=host;range;x-amz-content-sha256;x-amz-date,"
              "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

TEST(SignerTest, PutObjectSignsTheBodyHashAndEncodesTheDollarSign) {
    const std::string bodyHash = toHex(sha256("Welcome to Amazon S3."));
    EXPECT_EQ(bodyHash, "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
    const std::string encodedKey = encodePathSegments("test$file.text");
    // Headers in a different order and case than signed: the signer sorts them.
    const Example e{"PUT",
                    "/" + encodedKey,
                    "",
                    {{"x-amz-storage-class", "REDUCED_REDUNDANCY"},
                     {"Host", kHost},
                     {"Date", "Fri, 24 May 2013 00:00:00 GMT"},
                     {"X-Amz-Date", kDate},
                     {"x-amz-content-sha256", bodyHash}},
                    bodyHash};
    EXPECT_EQ(canonical(e),
              "PUT\n/test%24file.text\n\ndate:Fri, 24 May 2013 00:00:00 GMT\n"
              "host:examplebucket.s3.amazonaws.com\n"
              "x-amz-content-sha256:"
              "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072\n"
              "x-amz-date:20130524T000000Z\nx-amz-storage-class:REDUCED_REDUNDANCY\n\n"
              "date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class\n"
              "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
    EXPECT_EQ(toSign(e), std::string(kToSignHead) +
                             "9e0e90d9c76de8fa5b200d8c849cd5b8dc7a3be3951ddb7f6a76b4158342019d");
    EXPECT_EQ(sign(e), "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd");
}

TEST(SignerTest, SubresourceWithoutValueIsSignedWithEmptyValue) {
    const Example e = emptyGet("/", canonicalQuery({{"lifecycle", ""}}));
    EXPECT_EQ(e.query, "lifecycle=");
    EXPECT_EQ(canonical(e),
              "GET\n/\nlifecycle=\nhost:examplebucket.s3.amazonaws.com\n"
              "x-amz-content-sha256:"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
              "x-amz-date:20130524T000000Z\n\nhost;x-amz-content-sha256;x-amz-date\n"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(toSign(e), std::string(kToSignHead) +
                             "9766c798316ff2757b517bc739a67f6213b4ab36dd5da2f94eaebf79c77395ca");
    EXPECT_EQ(sign(e), "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543");
}

TEST(SignerTest, ListingQueryIsSortedByParameterName) {
    const Example e = emptyGet("/", canonicalQuery({{"prefix", "J"}, {"max-keys", "2"}}));
    EXPECT_EQ(e.query, "max-keys=2&prefix=J");
    EXPECT_EQ(toSign(e), std::string(kToSignHead) +
                             "df57d21db20da04d7fa30298dd4488ba3a2b47ca3a489c74750e0f1e7df1b9b7");
    EXPECT_EQ(sign(e), "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7");
}

TEST(SignerTest, HeaderValuesAreTrimmedAndInnerBlankRunsCollapsed) {
    Example e = getObjectWithRange();
    e.headers[1].value = "  bytes=0-9  ";
    EXPECT_EQ(sign(e), "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
    e.headers.push_back({"x-amz-meta-note", "a   b\tc"});
    EXPECT_NE(canonical(e).find("x-amz-meta-note:a b c\n"), std::string::npos);
}

TEST(SignerTest, AmzDateIsUtcBasicFormat) {
    const auto time = std::chrono::system_clock::from_time_t(1369353600);  // 2013-05-24 00:00 UTC
    EXPECT_EQ(amzDate(time + std::chrono::seconds(3723)), "20130524T010203Z");
}

TEST(UriEncodingTest, EncodingTable) {
    struct Row {
        std::string input, whole, segments;
    };
    const Row rows[] = {{"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
                        {"a b+c%d?e#f/g=h&i*", "a%20b%2Bc%25d%3Fe%23f%2Fg%3Dh%26i%2A",
                         "a%20b%2Bc%25d%3Fe%23f/g%3Dh%26i%2A"},
                        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC", "%C3%A9%E2%82%AC"},
                        {std::string("a\0b", 3), "a%00b", "a%00b"},
                        // Path segments keep every slash and dot segment as given.
                        {"a/../b", "a%2F..%2Fb", "a/../b"},
                        {"a//b", "a%2F%2Fb", "a//b"},
                        {"/lead", "%2Flead", "/lead"},
                        {"./x/", ".%2Fx%2F", "./x/"},
                        {"", "", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(uriEncode(row.input), row.whole);
        EXPECT_EQ(encodePathSegments(row.input), row.segments);
    }
}

TEST(UriEncodingTest, CanonicalQueryEncodesTokensAndKeepsEmptyValues) {
    EXPECT_EQ(canonicalQuery({{"list-type", "2"},
                              {"continuation-token", "ab+/c=="},
                              {"max-keys", "1000"},
                              {"prefix", "a b/"}}),
              "continuation-token=ab%2B%2Fc%3D%3D&list-type=2&max-keys=1000&prefix=a%20b%2F");
    EXPECT_EQ(canonicalQuery({{"list-type", "2"}, {"continuation-token", ""}}),
              "continuation-token=&list-type=2");
}

}  // namespace
}  // namespace skrw::aws
