/*
 * Keeps one constant table of the fixed accounts and answers lookups from it, maps an update type
 * to the account name an upload carries, and hashes save strings into tags. UpdateTypeAccount
 * spells its names out instead of reading the table, so a changed alias must be changed in both
 * places.
 */
#include "core/wire/fixed_accounts.hpp"

#include <array>

namespace core {

namespace {

// The faction war and the sea boss log in as accounts of their own in area 222 but
// their uploads name "SanGUO" and "UBVEUAIW"; the alias column is what ties such an
// upload to the account whose token sends it.
constexpr std::array<FixedAccount, 11> kFixedAccounts{{
    {kNoticeAccount, 0, 4, kNoticeAccount, SharedRecordKind::Notice, false},
    {"HVCDK4309", 1, 5, "HVCDK4309", SharedRecordKind::Gang, true},
    {"HVCDK4310", 1, 5, "HVCDK4310", SharedRecordKind::Gang, true},
    {"YHYFGEKU3", 6, 6, "YHYFGEKU3", SharedRecordKind::WorldBoss, true},
    {"48207316X9City2", 1, 7, "48207316X9City2", SharedRecordKind::CityBoss, true},
    {"30918427X208813", 1, 8, "30918427X208813", SharedRecordKind::TeamBoss, true},
    {"DeifyRank", 7, 9, "DeifyRank", SharedRecordKind::Deify, true},
    {"SuoNa", 7, 10, "SuoNa", SharedRecordKind::SuoNa, true},
    {"SanGUO", 7, 12, "SanGUO", SharedRecordKind::Brawl, true},
    {"FYZB0001", 222, 12, "SanGUO", SharedRecordKind::FengYun, true},
    {"PoMieACC1000", 222, 11, "UBVEUAIW", SharedRecordKind::NiHongBOSS, true},
}};

}  // namespace

// The span views static storage, so it and pointers into it stay valid for the whole run.
std::span<const FixedAccount> FixedAccounts() { return kFixedAccounts; }

// Matches the login name, not the alias: "UBVEUAIW" finds nothing, while "SanGUO" finds the Brawl
// row and not the FengYun row that shares its alias.
const FixedAccount* FindFixedAccount(std::string_view account) {
    for (const FixedAccount& f : kFixedAccounts)
        if (f.account == account) return &f;
    return nullptr;
}

std::string UpdateTypeAccount(int32_t updateType, int32_t playerArea, std::string_view ownAccount) {
    switch (updateType) {
        case 0:
        case 2:
            return std::string(ownAccount);
        case 4:
            return std::string(kNoticeAccount);
        case 5:
            // Area 30 still belongs to the first guild account; 31 is the first of the second.
            return playerArea > 30 ? "HVCDK4310" : "HVCDK4309";
        case 6:
            return "YHYFGEKU3";
        case 7:
            return "48207316X9City2";
        case 8:
            return "30918427X208813";
        case 9:
            return "DeifyRank";
        case 10:
            return "SuoNa";
        case 11:
            return "UBVEUAIW";
        case 12:
            return "SanGUO";
        default:
            return "1";
    }
}

std::string SaveStringTag(std::string_view saveString) {
    uint64_t h = 14695981039346656037ULL;
    // The unsigned char keeps bytes from 0x80 on from being sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : saveString) {
        h ^= c;
        // Wraps modulo 2^64, as FNV-1a requires; the XOR must come before the multiplication.
        h *= 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, lowest four bits first, so leading zeros stay and the length is fixed.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 15];
    return out;
}

}  // namespace core
