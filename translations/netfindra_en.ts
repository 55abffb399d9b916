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
    <name>CommandLineTexts</name>
    <message numerus="yes">
        <source>%n argument(s) are needed: %1</source>
        <translation>
            <numerusform>%n argument is needed: %1</numerusform>
            <numerusform>%n arguments are needed: %1</numerusform>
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
    <message numerus="yes">
        <source>the hook is still to run for %n event(s); stop again to end it</source>
        <translation>
            <numerusform>the hook is still to run for %n event; stop again to end it</numerusform>
            <numerusform>the hook is still to run for %n events; stop again to end it</numerusform>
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
    <message numerus="yes">
        <source>Listed: %1 of the plan&apos;s %n device(s); the rest are not found and will not be sent anything</source>
        <translation>
            <numerusform>Listed: %1 of the plan&apos;s %n device; the rest are not found and will not be sent anything</numerusform>
            <numerusform>Listed: %1 of the plan&apos;s %n devices; the rest are not found and will not be sent anything</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Type the first address: %n device(s) get consecutive addresses from it, passing over those in use</source>
        <translation>
            <numerusform>Type the first address: %n device gets consecutive addresses from it, passing over those in use</numerusform>
            <numerusform>Type the first address: %n devices get consecutive addresses from it, passing over those in use</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) get %1 to %2</source>
        <translation>
            <numerusform>%n device gets %1 to %2</numerusform>
            <numerusform>%n devices get %1 to %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n result(s) exported to %1</source>
        <translation>
            <numerusform>%n result exported to %1</numerusform>
            <numerusform>%n results exported to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Checking %n address(es) on the link of %1 for hosts already holding them…</source>
        <translation>
            <numerusform>Checking %n address on the link of %1 for hosts already holding it…</numerusform>
            <numerusform>Checking %n addresses on the link of %1 for hosts already holding them…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ConfigurationTexts</name>
    <message numerus="yes">
        <source>%n device(s) go back to %1, which they shared before</source>
        <translation>
            <numerusform>%n device goes back to %1, which it shared before</numerusform>
            <numerusform>%n devices go back to %1, which they shared before</numerusform>
        </translation>
    </message>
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
    <name>HookTexts</name>
    <message numerus="yes">
        <source>the hook was not run, or not to its end, for %n event(s)</source>
        <translation>
            <numerusform>the hook was not run, or not to its end, for %n event</numerusform>
            <numerusform>the hook was not run, or not to its end, for %n events</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Labelling</name>
    <message numerus="yes">
        <source>Change the label of %n device(s) to the column &quot;%1&quot; of %2?</source>
        <translation>
            <numerusform>Change the label of %n device to the column &quot;%1&quot; of %2?</numerusform>
            <numerusform>Change the labels of %n devices to the column &quot;%1&quot; of %2?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) named from %1</source>
        <translation>
            <numerusform>%n device named from %1</numerusform>
            <numerusform>%n devices named from %1</numerusform>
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
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) appeared or went</source>
        <translation>
            <numerusform>%n device appeared or went</numerusform>
            <numerusform>%n devices appeared or went</numerusform>
        </translation>
    </message>
</context>
</TS>
