#pragma once
// The user's marking menus in "LagoonMMDefinition.xml": one "MM" element per registered definition (in
// name order) with its tooltip, four lagoon overlay image names and its command ids.

#include <memory>
#include <string>
#include <vector>

#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "XML/PreferenceOwners/LagoonMMIO.h"

class TpLagoonMMContentHandler : public omPersistentDataContentHandler {
public:
    ~TpLagoonMMContentHandler() override { reset(); }
    bool startDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;
    void reset();

private:
    std::unique_ptr<TpMMDefinition> m_definition;
    std::string m_name;
    std::vector<int32_t> m_commands;
};

class TpLagoonMMFile : public TpLagoonMMIO {
public:
    TpLagoonMMFile();
    bool write(const omPersistentDataRegistry& registry, bool onlyCategory, int category) override;
    bool read(omPersistentDataRegistry& registry) override;
};

// A command value: a decimal integer (leading blanks and a sign allowed, text after the digits
// ignored); anything else, or a number outside 32 bits, gives 0.
int32_t parseCommandValue(const omString::IString& text);
