// What reading the user's program and parameter words asks of a plug-in: its
// names, its display texts and its 0-to-1 values, in VST 2's text form. The
// loaded VST 2 plug-in gives them (plugin.h), and so can anything else that
// takes the same words, such as a program over the engine itself.
#pragma once

#include <string>

class PluginTexts {
public:
    virtual int numPrograms() const = 0;
    virtual int numParams() const = 0;
    virtual std::string programName(int index) = 0;  // the stored name of any program
    virtual std::string paramName(int index) = 0;
    virtual std::string paramLabel(int index) = 0;
    virtual std::string paramDisplay(int index) = 0;
    virtual float getParameter(int index) = 0;
    virtual void setParameter(int index, float value) = 0;

    // Resolve the user's words; throw RenderError naming what is not there.
    int findProgram(const std::string& numberOrName);
    int findParameter(const std::string& nameOrIndex);

protected:
    ~PluginTexts() = default;

private:
    // A program or parameter by its number or its name, as the two above.
    int findNumbered(const std::string& numberOrName, const std::string& kind, int count,
                     std::string (PluginTexts::*nameOf)(int));
};
