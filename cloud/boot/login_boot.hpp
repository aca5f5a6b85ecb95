// The boot script of the login screen. When its object is created it registers the hub,
// builds the kept object "sdk" (native bridge, cloud service, music) on the first pass
// of the process or after a restore destroyed it, reads the channel table into the
// channel record and sets the hub up.
//
// Screen attribute: testSTR, handed to the hub (`ScreenHub.testSTR`): the test text that
// every derived account carries after its "X" (see LoginRole::GetAccountPass).
#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "ui/channel_record.hpp"

namespace cloud {

class LoginBoot : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "SelectServer";
    std::string_view TypeName() const override { return kTypeName; }

    std::string testSTR;

    bool Configure(const engine::Attributes& attributes, std::string* error) override;

    // The channel record of a channel table text ("T2"): the first "#" element is the
    // index of the selected element, whose "," columns are plat, prefix, addGroup,
    // addContackGM, gmQQ, ggroup and url. False, with the reason naming the table and
    // the element, when the selected element is missing or has fewer than seven columns.
    static bool ReadChannel(std::string_view table, std::string_view label, ui::ChannelRecord& out,
                            std::string* error);

protected:
    void OnCreated() override;
};

// Keeps its object alive across screen loads.
class KeepAcrossScreens : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "DontDes";
    std::string_view TypeName() const override { return kTypeName; }

protected:
    void OnCreated() override;
};

// Keeps its object alive across screen loads; its three values are set in the screen
// file and read by nothing.
class KeptScreenValues : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "ReadOtherAccount";
    std::string_view TypeName() const override { return kTypeName; }

    std::string account;
    std::string passwor;
    int32_t server = 0;

    bool Configure(const engine::Attributes& attributes, std::string* error) override;

protected:
    void OnCreated() override;
};

}  // namespace cloud
