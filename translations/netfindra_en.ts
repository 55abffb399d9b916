<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ClauseTexts</name>
    <message numerus="yes">
        <source>… (%n bytes)</source>
        <translation>
            <numerusform>… (%n byte)</numerusform>
            <numerusform>… (%n bytes)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommandsTexts</name>
    <message numerus="yes">
        <source>the output could not take %n result(s); they follow here</source>
        <translation>
            <numerusform>the output could not take %n result; it follows here</numerusform>
            <numerusform>the output could not take %n results; they follow here</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) listed of the %1 expected</source>
        <translation>
            <numerusform>%n device listed of the %1 expected</numerusform>
            <numerusform>%n devices listed of the %1 expected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommissionDialog</name>
    <message numerus="yes">
        <source>%n answer(s) with an address in use</source>
        <translation>
            <numerusform>%n answers with an address in use</numerusform>
            <numerusform>%n answer with an address in use</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s): %1 (%2)</source>
        <translation>
            <numerusform>%n device: %1 (%2)</numerusform>
            <numerusform>%n devices: %1 (%2)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListActions</name>
    <message numerus="yes">
        <source>%n row(s) exported to %1</source>
        <translation>
            <numerusform>%n row exported to %1</numerusform>
            <numerusform>%n rows exported to %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchStatusTexts</name>
    <message numerus="yes">
        <source>%n conflict(s)</source>
        <translation>
            <numerusform>%n conflict</numerusform>
            <numerusform>%n conflicts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n found in the 2nd round</source>
        <translation>
            <numerusform>%n found in the 2nd round</numerusform>
            <numerusform>%n found in the 2nd round</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n found in rounds 2 to %1</source>
        <translation>
            <numerusform>%n found in rounds 2 to %1</numerusform>
            <numerusform>%n found in rounds 2 to %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SilenceTexts</name>
    <message numerus="yes">
        <source>%n device(s)</source>
        <translation>
            <numerusform>%n device</numerusform>
            <numerusform>%n devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n replies were</source>
        <translation>
            <numerusform>%n reply was</numerusform>
            <numerusform>%n replies were</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n replies could not be read</source>
        <translation>
            <numerusform>%n reply could not be read</numerusform>
            <numerusform>%n replies could not be read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message numerus="yes">
        <source>Watching %1 · %n device(s)</source>
        <translation>
            <numerusform>Watching %1 · %n device</numerusform>
            <numerusform>Watching %1 · %n devices</numerusform>
        </translation>
    </message>
</context>
</TS>
