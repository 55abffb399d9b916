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
</context>
<context>
    <name>ConfigurationTexts</name>
    <message numerus="yes">
        <source>Not checked for another host holding it, as the system would not ask the link: %1</source>
        <translation>
            <numerusform>Not checked for another host holding it, as the system would not ask the link: %1</numerusform>
            <numerusform>Not checked for other hosts holding them, as the system would not ask the link: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Not checked for another host holding it, being outside %2&apos;s networks: %1</source>
        <translation>
            <numerusform>Not checked for another host holding it, being outside %2&apos;s networks: %1</numerusform>
            <numerusform>Not checked for other hosts holding them, being outside %2&apos;s networks: %1</numerusform>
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
</TS>
