/*
 * Converts between JSON-RPC text and typed calls, results and failures, for both ends of a
 * connection. On the serving side, parseRequestBody checks and parses a body and passes each entry
 * to readCall, which records a fault in the call itself so that the rest of a batch stays usable.
 * encodeSuccess, encodeFailure and joinBatch then build the reply, and expect ids as JSON text in
 * the form readCall stored them. On the calling side, encodeRequest writes the request, and both
 * decode functions parse a reply and leave its checking to responseOf, which throws CodecError
 * instead of recording.
 */
#include "JsonRpc.h"

#include <algorithm>
#include <charconv>

#include "ArrivingText.h"
#include "QuotedName.h"
#include "RapidJson.h"
#include "RpcErrors.h"
#include "data/Utf8.h"

namespace pedweb::http {
namespace {

// Gives a parsed value back as JSON text, so that an id or an error's data can later be placed raw
// into an envelope or kept without being interpreted.
std::string serialize(const rapidjson::Value& value) {
    detail::PieceSink sink;
    detail::Writer writer(sink);
    value.Accept(writer);
    return sink.finish().str();
}

// The third member, dataJson, stays empty, and encodeFailure then writes no "data" member.
RpcFailure failure(int code, std::string message) {
    return {code, std::move(message), {}};
}

// A key given twice in one object, anywhere in a call: which of the two
// counts would be a guess (and another reader in front may guess the other).
std::optional<std::string_view> repeatedKey(const rapidjson::Value& value) {
    // A list has no keys of its own, but the objects inside it may repeat one.
    if (value.IsArray()) {
        for (const auto& item : value.GetArray())
            if (auto key = repeatedKey(item)) return key;
        return std::nullopt;
    }
    if (!value.IsObject()) return std::nullopt;
    // The view is built with the stored length, so a name holding a NUL character is compared
    // whole.
    auto name = [](const auto& member) {
        return std::string_view(member.name.GetString(), member.name.GetStringLength());
    };
    // Up to 16 members are compared pair by pair, at most 120 comparisons and no allocation. Above
    // that the names are sorted, so that an object with thousands of keys does not cost a
    // quadratic number of comparisons.
    if (value.MemberCount() <= 16) {
        for (auto a = value.MemberBegin(); a != value.MemberEnd(); ++a)
            for (auto b = a + 1; b != value.MemberEnd(); ++b)
                if (name(*a) == name(*b)) return name(*a);
    } else {
        std::vector<std::string_view> names;
        names.reserve(value.MemberCount());
        for (const auto& member : value.GetObject()) names.push_back(name(member));
        // Sorting puts equal names side by side, so looking at neighbours is enough. The views
        // point into the document, which must outlive the returned key.
        std::sort(names.begin(), names.end());
        if (auto same = std::adjacent_find(names.begin(), names.end()); same != names.end())
            return *same;
    }
    // Nested values are searched only once this object's own keys are known to differ, so the
    // outermost repetition on a path is the one reported.
    for (const auto& member : value.GetObject())
        if (auto key = repeatedKey(member.value)) return key;
    return std::nullopt;
}

// `numericId`: the id's source text when it is a number, echoed as sent.
RpcCall readCall(const rapidjson::Value& json, const std::string& numericId) {
    // The id is read before the other checks so that a later refusal can still be answered under
    // it. A refused call may come back with some parameters already filled in; `invalid` has to be
    // looked at first.
    RpcCall call;
    // There is no id to read here. It is set to "null" because an empty id would make the entry a
    // notification, and the sender would get no answer.
    if (!json.IsObject()) {
        call.id = "null";
        call.invalid =
            failure(rpc::kInvalidRequest, "A requisição deve ser um objeto JSON-RPC 2.0.");
        return call;
    }
    // Without an "id" member call.id stays empty, which marks a notification. An explicit null is
    // different: it is stored as the text "null" and gets a reply.
    if (const auto id = json.FindMember("id"); id != json.MemberEnd()) {
        // Booleans, lists and objects are refused as ids, and the reply then carries null in their
        // place.
        if (!id->value.IsString() && !id->value.IsNumber() && !id->value.IsNull()) {
            call.id = "null";
            call.invalid =
                failure(rpc::kInvalidRequest,
                        "O identificador (id) da requisição deve ser texto, número ou null.");
            return call;
        }
        // The source text is preferred for numbers because writing the parsed value again can
        // change its spelling: 1e2 would come back as 100.0. Strings and null go through
        // serialize, which keeps the quotes of "a".
        call.id = id->value.IsNumber() && !numericId.empty() ? numericId : serialize(id->value);
    }
    // The search covers the whole call, parameters included, and comes before the lookups below
    // because FindMember would silently settle for the first of two equal keys.
    if (const auto key = repeatedKey(json)) {
        // When the repeated key is "id", no single value can be echoed, so the reply carries null.
        if (*key == "id") call.id = "null";
        call.invalid = failure(rpc::kInvalidRequest, "A requisição repete a chave \"" +
                                                         quotedName(*key) +
                                                         "\"; cada chave deve aparecer uma vez.");
        return call;
    }
    // The version must be the string "2.0"; the number 2.0 is refused as well.
    const auto version = json.FindMember("jsonrpc");
    if (version == json.MemberEnd() || !version->value.IsString() ||
        std::string_view(version->value.GetString()) != "2.0") {
        call.invalid = failure(rpc::kInvalidRequest, "A requisição deve ter \"jsonrpc\": \"2.0\".");
        return call;
    }
    const auto method = json.FindMember("method");
    if (method == json.MemberEnd() || !method->value.IsString()) {
        call.invalid =
            failure(rpc::kInvalidRequest, "A requisição deve ter o nome do método (\"method\").");
        return call;
    }
    call.method.assign(method->value.GetString(), method->value.GetStringLength());
    const auto params = json.FindMember("params");
    // "params" may be left out: the call is then valid and has no arguments.
    if (params == json.MemberEnd()) return call;
    // JSON-RPC allows named parameters, but this server takes positional ones only. The request is
    // well formed, so the code is invalid params, while any other non-list below is an invalid
    // request.
    if (params->value.IsObject()) {
        call.invalid = failure(rpc::kInvalidParams,
                               "Os parâmetros devem ser uma lista posicional (\"params\": [...]).");
        return call;
    }
    if (!params->value.IsArray()) {
        call.invalid = failure(rpc::kInvalidRequest, "\"params\" deve ser uma lista.");
        return call;
    }
    // Raised before use, so error texts count parameters from 1.
    int position = 0;
    for (const auto& p : params->value.GetArray()) {
        ++position;
        if (p.IsString()) {
            const std::string_view text(p.GetString(), p.GetStringLength());
            if (data::holdsSurrogate(text)) {
                call.invalid = failure(rpc::kInvalidParams, "Parâmetro " + std::to_string(position) +
                                                                " inválido: " + data::kSurrogateText);
                return call;
            }
            // RpcParam is itself a variant holding a variant, so the alternative is named
            // explicitly and the argument goes to the Value's constructor.
            call.params.emplace_back(std::in_place_type<data::Value>, std::string(text));
        } else if (p.IsNumber()) {
            // Numbers are held as double whatever their spelling, so integers are exact up to
            // 2^53.
            call.params.emplace_back(std::in_place_type<data::Value>, p.GetDouble());
        } else if (p.IsNull()) {
            // With no argument the Value is default-constructed, which is how null is represented.
            call.params.emplace_back(std::in_place_type<data::Value>);
        } else if (p.IsObject()) {
            // readDelta reports by throwing. The error is caught here and becomes this call's
            // failure, with the parameter's position in front, so that it does not end the reading
            // of the other calls in a batch.
            try {
                call.params.emplace_back(detail::readDelta(p));
            } catch (const CodecError& e) {
                call.invalid =
                    failure(rpc::kInvalidParams,
                            "Parâmetro " + std::to_string(position) + " inválido: " + e.what());
                return call;
            }
        } else {
            // What remains is true, false and nested lists.
            call.invalid = failure(rpc::kInvalidParams,
                                   "Parâmetro " + std::to_string(position) +
                                       " de tipo não aceito: use texto, número, null ou delta.");
            return call;
        }
    }
    return call;
}

// Leaves the outer object open: the caller adds "result" or "error" and must close it with one
// EndObject more than its own member needs. The id goes in raw because it is JSON text already;
// writing it as a string would quote it a second time.
void writeEnvelopeStart(detail::Writer& w, std::string_view id) {
    w.StartObject();
    w.Key("jsonrpc");
    w.String("2.0");
    w.Key("id");
    if (id.empty())
        w.Null();
    else
        w.RawValue(id.data(), id.size(), rapidjson::kNumberType);
}

}  // namespace

// Two levels of failure come out of here: `failure` when the body as a whole cannot be used, and
// `invalid` inside a single call when only that entry is wrong. A CodecError from the encoding
// check is turned into the first kind.
RpcBody parseRequestBody(std::string_view body) {
    RpcBody out;
    try {
        // The given words begin the error text, which reads "A requisição está com codificação
        // UTF-8 inválida."
        detail::requireUtf8(body, "A requisição está");
    } catch (const CodecError& e) {
        out.failure = failure(rpc::kParseError, e.what());
        return out;
    }
    rapidjson::Document doc;
    std::vector<std::string> ids;
    const auto parsed = detail::parseBounded(doc, body, &ids);
    // Tested before failed(), so that too much nesting is reported as an invalid request and not
    // as a parse error.
    if (parsed.tooDeep) {
        out.failure = failure(rpc::kInvalidRequest,
                              "A requisição tem " + detail::parseErrorText(parsed));
        return out;
    }
    if (parsed.failed()) {
        out.failure = failure(rpc::kParseError,
                              "A requisição não é um JSON válido: " + detail::parseErrorText(parsed));
        return out;
    }
    // Gives each entry a slot, so idOf can index without a check. If the parse left one text for a
    // batch of three, the list grows to three with two empty ones, and readCall then writes those
    // ids from their parsed values. A single request needs one slot.
    ids.resize(std::max<std::size_t>(ids.size(), doc.IsArray() ? doc.Size() : 1));
    auto idOf = [&](std::size_t entry) -> const std::string& { return ids[entry]; };
    if (!doc.IsArray()) {
        out.calls.push_back(readCall(doc, idOf(0)));
        return out;
    }
    out.batch = true;
    // An empty batch is answered by one failure for the whole body, since it has no entry to
    // attach an error to.
    if (doc.Empty()) {
        out.failure = failure(rpc::kInvalidRequest, "O lote de requisições está vazio.");
        return out;
    }
    out.calls.reserve(doc.Size());
    std::size_t entry = 0;
    // Calls keep the order of the batch, and the counter pairs each one with its own id text.
    for (const auto& call : doc.GetArray()) out.calls.push_back(readCall(call, idOf(entry++)));
    return out;
}

// Arguments keep their order, since the receiver tells them apart by position alone. Throws
// CodecError when the method or a text argument is not valid UTF-8.
std::string encodeRequest(std::int64_t id, std::string_view method,
                          const std::vector<RpcParam>& params) {
    detail::PieceSink sink;
    detail::Writer w(sink);
    w.StartObject();
    w.Key("jsonrpc");
    w.String("2.0");
    w.Key("id");
    w.Int64(id);
    w.Key("method");
    detail::writeText(w, method);
    w.Key("params");
    w.StartArray();
    for (const auto& p : params) {
        if (const auto* value = std::get_if<data::Value>(&p))
            detail::writeValue(w, *value);
        else
            detail::writeDelta(w, std::get<data::Delta>(p));
    }
    w.EndArray();
    w.EndObject();
    return sink.finish().str();
}

// Head, packet text and tail put together form one complete reply:
// {"jsonrpc":"2.0","id":17,"result":{"packet": then the packet, then }}. The id is inserted as it
// stands, so it must be valid JSON text.
std::string successHead(std::string_view id) {
    constexpr std::string_view head = R"({"jsonrpc":"2.0","id":)",
                               middle = R"(,"result":{"packet":)";
    std::string start;
    start.reserve(head.size() + id.size() + middle.size());
    start.append(head).append(id.empty() ? "null" : id).append(middle);
    return start;
}

// The first brace closes "result" and the second closes the envelope that successHead opened.
std::string successTail() {
    return "}}";
}

JsonText encodeSuccess(std::string_view id, RpcResult result) {
    // This path serves only a result that holds nothing but the packet, because the tail closes
    // "result" right after it. Any other filled member has to be written by the general path
    // below.
    if (result.packetJson && !result.applied && result.counts.empty() && result.byref.empty()) {
        // A read's encoded packet is not copied: the envelope is written
        // around its pieces.
        JsonText out(successHead(id));
        out.append(std::move(*result.packetJson));
        out.append(successTail());
        return out;
    }
    detail::PieceSink sink;
    detail::Writer w(sink);
    writeEnvelopeStart(w, id);
    w.Key("result");
    w.StartObject();
    // An encoded packet takes precedence over a typed one. RawValue needs contiguous text, so here
    // the pieces are joined first, at the cost of a copy when there are several.
    if (result.packetJson) {
        w.Key("packet");
        const std::string packet = std::move(*result.packetJson).str();
        w.RawValue(packet.data(), packet.size(), rapidjson::kObjectType);
    } else if (result.packet) {
        w.Key("packet");
        detail::writePacket(w, *result.packet);
    }
    // Tests whether a count is present, not its value, so a write that touched no rows still
    // reports 0.
    if (result.applied) {
        w.Key("applied");
        w.Int64(*result.applied);
    }
    if (!result.counts.empty()) {
        w.Key("counts");
        w.StartObject();
        for (const auto& [name, count] : result.counts) {
            w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
            w.Int64(count);
        }
        w.EndObject();
    }
    if (!result.byref.empty()) {
        w.Key("byref");
        w.StartObject();
        for (const auto& [index, text] : result.byref) {
            // JSON keys are strings, so argument 3 is written under "3"; responseOf turns it back
            // into a number.
            const std::string key = std::to_string(index);
            w.Key(key.c_str());
            detail::writeText(w, text);
        }
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return sink.finish();
}

std::string encodeFailure(std::string_view id, const RpcFailure& f) {
    detail::PieceSink sink;
    detail::Writer w(sink);
    writeEnvelopeStart(w, id);
    w.Key("error");
    w.StartObject();
    w.Key("code");
    w.Int(f.code);
    w.Key("message");
    // Checked like any other text: a message that is not valid UTF-8 makes this function throw
    // CodecError.
    detail::writeText(w, f.message);
    // dataJson is inserted unparsed, so it must already be one complete JSON value.
    if (!f.dataJson.empty()) {
        w.Key("data");
        w.RawValue(f.dataJson.data(), f.dataJson.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    w.EndObject();
    return sink.finish().str();
}

JsonText joinBatch(std::vector<JsonText> replies) {
    if (replies.empty()) return {};
    // Replies are moved in piece by piece. Two replies a and b become "[", a, ",", b, "]" without
    // copying either.
    JsonText out("[");
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // The explicit std::string chooses the overload: a bare literal converts equally well to
        // std::string and to JsonText, and the call would be ambiguous.
        if (i) out.append(std::string(","));
        out.append(std::move(replies[i]));
    }
    out.append(std::string("]"));
    return out;
}

namespace {

// The reply a parsed body holds (`packed`: its rows, when they were packed
// by the parse).
RpcResponse responseOf(const rapidjson::Document& doc, const detail::ParseOutcome& parsed,
                       std::vector<data::PackedRow> packed, bool packRows) {
    // The document is looked at only after this test, since a failed parse leaves nothing to read
    // in it.
    if (parsed.failed())
        throw CodecError("Resposta do servidor inválida: " + detail::parseErrorText(parsed));
    if (!doc.IsObject()) throw CodecError("Resposta do servidor inválida: deve ser um objeto.");
    const auto version = doc.FindMember("jsonrpc");
    if (version == doc.MemberEnd() || !version->value.IsString() ||
        std::string_view(version->value.GetString()) != "2.0")
        throw CodecError("Resposta do servidor inválida: falta \"jsonrpc\": \"2.0\".");
    RpcResponse response;
    // Kept as JSON text, so a string id retains its quotes. A reply without an id leaves this
    // empty, which differs from "null".
    if (const auto id = doc.FindMember("id"); id != doc.MemberEnd())
        response.id = serialize(id->value);
    // "error" is looked up first, so a reply holding both members counts as a failure and its
    // result is ignored.
    if (const auto error = doc.FindMember("error"); error != doc.MemberEnd()) {
        const auto& e = error->value;
        const auto code = e.IsObject() ? e.FindMember("code") : e.MemberEnd();
        const auto message = e.IsObject() ? e.FindMember("message") : e.MemberEnd();
        if (!e.IsObject() || code == e.MemberEnd() || !code->value.IsInt() ||
            message == e.MemberEnd() || !message->value.IsString())
            throw CodecError("Resposta do servidor inválida: erro sem código ou mensagem.");
        RpcFailure f{code->value.GetInt(), message->value.GetString(), {}};
        // The optional "data" may be of any JSON type and is passed on as text for the caller to
        // interpret.
        if (const auto d = e.FindMember("data"); d != e.MemberEnd())
            f.dataJson = serialize(d->value);
        response.outcome = std::move(f);
        return response;
    }
    const auto result = doc.FindMember("result");
    if (result == doc.MemberEnd() || !result->value.IsObject())
        throw CodecError("Resposta do servidor inválida: falta o resultado.");
    RpcResult r;
    const auto& value = result->value;
    if (const auto packet = value.FindMember("packet"); packet != value.MemberEnd())
        r.packet = detail::readPacket(packet->value);
    // Must follow readPacket, because the packed cells are checked against the packet's field
    // types. Packed rows are dropped when the result has no packet.
    if (packRows && r.packet) detail::adoptPackedRows(*r.packet, std::move(packed));
    if (const auto applied = value.FindMember("applied"); applied != value.MemberEnd()) {
        // An integer is required in its spelling too: 5 is accepted, 5.0 is parsed as a double and
        // refused.
        if (!applied->value.IsInt64())
            throw CodecError(
                "Resposta do servidor inválida: \"applied\" deve ser um número inteiro.");
        r.applied = applied->value.GetInt64();
    }
    if (const auto counts = value.FindMember("counts"); counts != value.MemberEnd()) {
        if (!counts->value.IsObject())
            throw CodecError("Resposta do servidor inválida: \"counts\" deve ser um objeto.");
        // A list of pairs keeps the counts in the order in which the server sent them.
        for (auto it = counts->value.MemberBegin(); it != counts->value.MemberEnd(); ++it) {
            if (!it->value.IsInt64())
                throw CodecError(
                    "Resposta do servidor inválida: as contagens devem ser números inteiros.");
            r.counts.emplace_back(std::string(it->name.GetString(), it->name.GetStringLength()),
                                  it->value.GetInt64());
        }
    }
    if (const auto byref = value.FindMember("byref");
        byref != value.MemberEnd() && byref->value.IsObject()) {
        for (auto it = byref->value.MemberBegin(); it != byref->value.MemberEnd(); ++it) {
            int index = 0;
            const std::string_view key(it->name.GetString(), it->name.GetStringLength());
            // Undoes the to_string of encodeSuccess: the key "3" becomes index 3.
            std::from_chars(key.data(), key.data() + key.size(), index);
            if (it->value.IsString()) r.byref.emplace_back(index, it->value.GetString());
        }
    }
    response.outcome = std::move(r);
    return response;
}

}  // namespace

RpcResponse decodeResponse(std::string& body, bool packRows) {
    detail::requireUtf8(body, "Resposta do servidor");
    rapidjson::Document doc;
    std::vector<data::PackedRow> packed;
    // The parse works in place: decoded strings overwrite the body and the document points into
    // it. The body must therefore stay untouched until responseOf has copied out what it keeps.
    const auto parsed = detail::parseBoundedInsitu(doc, body.data(), packRows ? &packed : nullptr);
    return responseOf(doc, parsed, std::move(packed), packRows);
}

// Reads from a text that is still arriving instead of a complete string; what follows the parse is
// the same as in decodeResponse, with the same errors.
RpcResponse decodeArrivingResponse(detail::ArrivingText& text, bool packRows) {
    rapidjson::Document doc;
    std::vector<data::PackedRow> packed;
    const auto parsed = detail::parseBoundedArriving(doc, text, packRows ? &packed : nullptr);
    return responseOf(doc, parsed, std::move(packed), packRows);
}

}  // namespace pedweb::http
