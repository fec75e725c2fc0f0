#pragma once
// JSON-RPC error codes: those of JSON-RPC 2.0 and the application's own.
namespace pedweb::http::rpc {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kUnknownServerObject = -32001;
inline constexpr int kUnauthorized = -32003;
inline constexpr int kConflict = -32010;
inline constexpr int kConstraint = -32011;
inline constexpr int kStoreUnavailable = -32020;

}  // namespace pedweb::http::rpc
